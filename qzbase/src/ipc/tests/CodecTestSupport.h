/*
 * Both functions spell out the frame layout themselves: 0x5B 0x26, a varint header length, the
 * header, the payload. That way a mistake shared by encoder and decoder still shows.
 * PacketRecorder can be passed as both handlers of one decoder, which puts all calls in one
 * ordered list.
 */
#pragma once

// Test helpers for the IPC codec: a frame built from a hand-made header, a frame taken apart
// without the decoder, and a handler that records which packets reached it.

#include "IPC.pb.h"
#include "ipc/IPCDecoder.h"
#include "ipc/IPCInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

struct ParsedFrame {
    bool m_Valid = false;
    IPC::Packet m_Header;
    std::vector<uint8_t> m_Payload;
};

// The header is written as given: payload_size is not filled in or checked, so a test can announce
// 4096 bytes and supply none.
inline std::vector<uint8_t> buildFrame(const IPC::Packet& header,
                                       const std::vector<uint8_t>& payload) {
    const std::string bytes = header.SerializeAsString();
    std::vector<uint8_t> frame = {0x5B, 0x26};
    uint32_t length = static_cast<uint32_t>(bytes.size());
    while (length >= 0x80) {
        frame.push_back(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    frame.push_back(static_cast<uint8_t>(length));
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

inline ParsedFrame parseFrame(const std::vector<uint8_t>& frame) {
    ParsedFrame parsed;
    // Three bytes are the least a frame can have: two start bytes and one length byte.
    if (frame.size() < 3 || frame[0] != 0x5B || frame[1] != 0x26) return parsed;
    std::size_t at = 2;
    uint32_t length = 0;
    for (int shift = 0; at < frame.size(); shift += 7) {
        const uint8_t byte = frame[at++];
        // Low seven bits come first: 0x81 0x08 gives 1 + (8 << 7) = 1025.
        length |= uint32_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
    }
    if (at + length > frame.size()) return parsed;
    if (!parsed.m_Header.ParseFromArray(frame.data() + at, static_cast<int>(length))) return parsed;
    at += length;
    // The announced payload must fill the rest exactly, so two frames in a row are not valid.
    // m_Header is already filled at this point even when m_Valid stays false.
    if (at + parsed.m_Header.payload_size() != frame.size()) return parsed;
    parsed.m_Payload.assign(frame.begin() + at, frame.end());
    parsed.m_Valid = true;
    return parsed;
}

// Records the handler called for each packet, with the packet's id (and, on request, the
// first value as a string).
class PacketRecorder : public qz::base::ipc::IIPCServer, public qz::base::ipc::IIPCClient {
public:
    void onAttach(qz::base::ipc::IPCDecoder& d) override { record("onAttach", d); }
    void onRequest(qz::base::ipc::IPCDecoder& d) override { record("onRequest", d); }
    void onEvent(qz::base::ipc::IPCDecoder& d) override { record("onEvent", d); }
    void onAttached(qz::base::ipc::IPCDecoder& d) override { record("onAttached", d); }
    void onAttachFailed(qz::base::ipc::IPCDecoder& d) override { record("onAttachFailed", d); }
    void onRequestFailed(qz::base::ipc::IPCDecoder& d) override { record("onRequestFailed", d); }
    void onResponse(qz::base::ipc::IPCDecoder& d) override { record("onResponse", d); }

    std::vector<std::string> m_Calls;
    std::vector<uint32_t> m_Ids;
    std::vector<std::string> m_Strings;
    // Reading uses up the packet's first value, so with the flag set a test that reads afterwards
    // starts at the second.
    bool m_ReadStrings = false;

private:
    void record(const char* call, qz::base::ipc::IPCDecoder& decoder) {
        m_Calls.push_back(call);
        m_Ids.push_back(decoder.id());
        std::string text;
        if (m_ReadStrings && decoder.readString(text)) m_Strings.push_back(text);
    }
};

}  // namespace qztest
