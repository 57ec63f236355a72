#pragma once

// Finds framework IPC frames in a byte stream, parses their IPC.Packet header and hands each
// packet to the handler of its nature; the handler (or, without handlers, the caller after
// decode) reads the packet's values in order. Bytes before a frame are skipped, and the
// decoder finds the next 0x5B 0x26 pair again after garbage.
//
// A peer announces the sizes of the header and the payload; sizes beyond the decoder's limits
// end the frame and make decode return false, so that the owner can drop the connection.
// A decoder keeps per-stream state: feed it the bytes of one stream, in order, from one thread.

#include "IPC.pb.h"
#include "log/Context.h"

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

class IIPCClient;
class IIPCServer;
struct EventEntry;
struct RequestEntry;

class IPCDecoder {
public:
    static constexpr uint32_t DEFAULT_MAX_HEADER_SIZE = 64 * 1024;
    static constexpr uint32_t DEFAULT_MAX_PAYLOAD_SIZE = 1024 * 1024;

    // Either target may be null; packets for a null target are dropped.
    IPCDecoder(IIPCServer* server, IIPCClient* client);
    IPCDecoder(const IPCDecoder&) = delete;
    IPCDecoder& operator=(const IPCDecoder&) = delete;

    // Consumes the bytes and dispatches every frame they complete, in order. False when the
    // stream announced a header or payload beyond the limits (the rest of the bytes is then
    // not examined).
    bool decode(const uint8_t* bytes, std::size_t length);
    // Forgets a partly received frame, for a new stream.
    void reset();
    void setLimits(uint32_t maxHeaderSize, uint32_t maxPayloadSize);

    // The current packet, the last complete frame: during a handler call, and after decode
    // until the next frame is complete (a frame cut short does not replace it).
    const IPC::Packet& packet() const { return m_Packet; }
    IPC::Packet::Nature nature() const { return m_Packet.nature(); }
    uint32_t id() const { return m_Packet.id(); }
    uint32_t token() const { return m_Packet.token(); }
    bool matches(const RequestEntry& entry) const;
    bool matches(const EventEntry& entry) const;
    // Bytes skipped while looking for a frame.
    uint64_t skippedBytes() const { return m_Skipped; }

    // Readers of the next value; each returns true on success. A failed read leaves the
    // cursors where they stand.
    bool readMessage(google::protobuf::MessageLite& message);
    bool readString(std::string& value);
    bool readFixed64(uint64_t& value);
    bool readBool(bool& value);
    bool readChar(char& value);
    bool readUInt32(uint32_t& value);
    bool readInt32(int32_t& value);
    bool readUInt32Array(std::vector<uint32_t>& values);  // appends
    bool readBytes(std::vector<uint8_t>& values);          // appends

private:
    enum State { SEEK = 0, EXPECT_AMP = 1, LENGTH = 2, HEADER = 3, PAYLOAD = 4 };

    struct Value {
        const uint8_t* m_Data = nullptr;
        std::size_t m_Size = 0;
        bool m_Inline = false;
        uint32_t m_Count = 1;
    };

    void headerComplete(const uint8_t* header, std::size_t length);
    void dispatch();
    bool refuse(const char* what, uint32_t size, uint32_t limit);
    bool nextValue(IPC::DataDescription::DataType type, Value& value);
    void consumed(const Value& value, std::size_t bytes);

    log::ContextStandard m_Log;
    IIPCServer* m_Server;
    IIPCClient* m_Client;
    State m_State = SEEK;
    uint32_t m_Length = 0;
    uint16_t m_LengthGroups = 0;
    // The frame being received ...
    uint32_t m_IncomingPayloadSize = 0;
    IPC::Packet m_Incoming;
    std::vector<uint8_t> m_Buffer;
    // ... and the last complete one, which the readers read.
    uint32_t m_PayloadSize = 0;
    IPC::Packet m_Packet;
    std::vector<uint8_t> m_Payload;
    uint64_t m_Skipped = 0;
    uint32_t m_ValueCursor = 0;
    int m_DescriptionCursor = 0;
    std::size_t m_ReadOffset = 0;
    uint32_t m_MaxHeaderSize = DEFAULT_MAX_HEADER_SIZE;
    uint32_t m_MaxPayloadSize = DEFAULT_MAX_PAYLOAD_SIZE;
    bool m_Refused = false;
};

}  // namespace ipc
}  // namespace base
}  // namespace qz
