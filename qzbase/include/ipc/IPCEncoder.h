#pragma once

// Builds one framework IPC frame: 0x5B 0x26, the varint length of the header, the header (an
// IPC.Packet) and the payload of the values written in order. Besides the IPC streams, value
// types use it to serialise themselves into byte strings.
//
// An encoder is used by one thread at a time. A failed write makes finish fail, so a frame is
// never built from a partial payload.

#include "IPC.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace qz {
namespace base {
namespace ipc {

struct EventEntry;
struct RequestEntry;

class IPCEncoder {
public:
    // Largest header finish writes.
    static constexpr std::size_t MAX_HEADER_SIZE = 1000;

    // nature and id are always set, the token only when it is not 0.
    IPCEncoder(uint32_t id, IPC::Packet::Nature nature, uint32_t token = 0);
    // EVENT with the entry's id.
    explicit IPCEncoder(const EventEntry& event);
    // REQUEST with the entry's id and the token.
    IPCEncoder(const RequestEntry& request, uint32_t token);

    // RESPONSE encoders.
    static IPCEncoder makeResponse(uint32_t id, uint32_t token);
    static IPCEncoder makeResponse(const RequestEntry& request, uint32_t token);
    // Copies id and token of the received request.
    static IPCEncoder makeResponse(const IPC::Packet& request);

    // Copies the header and the modes; the payload is not copied.
    IPCEncoder(const IPCEncoder& other);
    IPCEncoder(IPCEncoder&& other) noexcept;
    IPCEncoder& operator=(const IPCEncoder&) = delete;
    ~IPCEncoder();

    // Typed mode describes every value with its index and type, and strings and arrays with
    // their size as well. Readers accept both modes.
    void setTypedMode(bool typed) { m_Typed = typed; }
    bool isTypedMode() const { return m_Typed; }
    bool isOk() const { return m_Ok; }
    const IPC::Packet& packet() const { return m_Packet; }

    // Each writer appends one value.
    void writeBytes(const void* data, std::size_t length);  // BYTE, with its size
    void writeByte(char value);                             // BYTE
    void writeByte(bool value);                             // BYTE, 0 or 1
    void writeSingleByte(uint8_t value);                    // SINGLE_BYTE
    void writeFixed64(uint64_t value);                      // FIXED64, host byte order
    void writeString(const std::string& value);             // STRING, NUL-terminated
    void writeString(const char* value);
    void writeUInt32Array(const std::vector<uint32_t>& values);  // UINT32, with its count
    void writeInt32(int32_t value);                         // SINT32, zigzag varint
    void writeUInt32(uint32_t value);                       // UINT32, varint
    // MESSAGE, with its size. False (and finish fails) when it cannot be serialised.
    bool encodeMessage(const google::protobuf::MessageLite& message);

    // Appends the frame to the output; false when an earlier write failed or the header does
    // not fit MAX_HEADER_SIZE.
    bool finish(std::vector<uint8_t>& output);

    // One-call frames without payload, appended to the output.
    static bool buildRequestFailed(uint32_t id, uint32_t token, std::vector<uint8_t>& output);
    static bool buildAttached(uint32_t id, std::vector<uint8_t>& output);
    static bool buildAttachFailed(uint32_t id, std::vector<uint8_t>& output);
    static bool buildAttach(uint32_t id, std::vector<uint8_t>& output);
    // RESPONSE with the message (when not null) as its only value.
    static bool buildResponse(uint32_t id, uint32_t token,
                              const google::protobuf::MessageLite* message,
                              std::vector<uint8_t>& output);

private:
    IPC::DataDescription* describe(IPC::DataDescription::DataType type);
    void valueWritten();
    void appendVarint(uint32_t value);

    IPC::Packet m_Packet;
    std::vector<uint8_t> m_Payload;
    std::vector<uint8_t> m_Scratch;
    bool m_Ok = true;
    bool m_Typed = false;
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
