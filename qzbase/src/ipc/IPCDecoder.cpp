#include "ipc/IPCDecoder.h"

#include "ipc/IPCDescription.h"
#include "ipc/IPCInterfaces.h"
#include "log/Limiter.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <cstring>

namespace qz {
namespace base {
namespace ipc {

namespace {

constexpr uint8_t FRAME_START = 0x5B;
constexpr uint8_t FRAME_SECOND = 0x26;
// A varint longer than this is no length at all.
constexpr uint16_t MAX_LENGTH_GROUPS = 10;
constexpr std::size_t MAX_VARINT_BYTES = 10;

// Decodes a varint of at most ten bytes, keeping the low 32 bits; 0 when no final byte lies
// within the bytes, else the number of bytes used.
std::size_t readVarint(const uint8_t* data, std::size_t size, uint32_t& value) {
    uint64_t result = 0;
    const std::size_t limit = std::min(size, MAX_VARINT_BYTES);
    for (std::size_t k = 0; k < limit; ++k) {
        result |= uint64_t(data[k] & 0x7F) << (7 * k);
        if ((data[k] & 0x80) == 0) {
            value = static_cast<uint32_t>(result);
            return k + 1;
        }
    }
    return 0;
}

// A peer announces what it likes, on one connection after another: the refusals of every
// decoder of the process share one limiter (it serialises itself; kept until exit, as lines
// may be written to the end).
log::Limiter* refusalLines() {
    static log::Limiter* const limiter = log::makePeerLineLimiter().release();
    return limiter;
}

}  // namespace

IIPCClient::~IIPCClient() = default;
IIPCClientInterface::~IIPCClientInterface() = default;
IIPCServer::~IIPCServer() = default;
IIPCServerInterface::~IIPCServerInterface() = default;

IPCDecoder::IPCDecoder(IIPCServer* server, IIPCClient* client)
    : m_Log(typeid(IPCDecoder*), nullptr, log::DEFAULT_MASK), m_Server(server), m_Client(client) {}

void IPCDecoder::setLimits(uint32_t maxHeaderSize, uint32_t maxPayloadSize) {
    m_MaxHeaderSize = maxHeaderSize;
    m_MaxPayloadSize = maxPayloadSize;
}

void IPCDecoder::reset() {
    m_State = SEEK;
    m_Length = 0;
    m_LengthGroups = 0;
    m_IncomingPayloadSize = 0;
    m_Incoming.Clear();
    m_Buffer.clear();
    m_PayloadSize = 0;
    m_Packet.Clear();
    m_Payload.clear();
    m_ValueCursor = 0;
    m_DescriptionCursor = 0;
    m_ReadOffset = 0;
}

bool IPCDecoder::refuse(const char* what, uint32_t size, uint32_t limit) {
    m_Log.errorArg(refusalLines(), "frame %s of %u bytes announced, limit %u", what, size, limit);
    reset();
    m_Refused = true;
    return false;
}

bool IPCDecoder::decode(const uint8_t* bytes, std::size_t length) {
    m_Refused = false;
    std::size_t at = 0;
    while (at < length && !m_Refused) {
        switch (m_State) {
        case SEEK: {
            const void* found = std::memchr(bytes + at, FRAME_START, length - at);
            if (found == nullptr) {
                m_Skipped += length - at;
                at = length;
                break;
            }
            const std::size_t position = static_cast<const uint8_t*>(found) - bytes;
            m_Skipped += position - at;
            at = position + 1;
            m_State = EXPECT_AMP;
            break;
        }
        case EXPECT_AMP:
            if (bytes[at] == FRAME_SECOND) {
                m_Length = 0;
                m_LengthGroups = 0;
                m_State = LENGTH;
            } else {
                // This byte is not looked at as the start of a new frame.
                ++m_Skipped;
                m_State = SEEK;
            }
            ++at;
            break;
        case LENGTH: {
            const uint8_t byte = bytes[at++];
            if (m_LengthGroups < 5) m_Length |= uint32_t(byte & 0x7F) << (7 * m_LengthGroups);
            ++m_LengthGroups;
            if ((byte & 0x80) != 0) {
                if (m_LengthGroups >= MAX_LENGTH_GROUPS) {
                    return refuse("header length", m_Length, m_MaxHeaderSize);
                }
                break;
            }
            m_Buffer.clear();
            if (m_Length > m_MaxHeaderSize) return refuse("header", m_Length, m_MaxHeaderSize);
            m_State = HEADER;
            if (m_Length == 0) headerComplete(nullptr, 0);
            break;
        }
        case HEADER: {
            const std::size_t missing = m_Length - m_Buffer.size();
            const std::size_t take = std::min(missing, length - at);
            if (m_Buffer.empty() && take == m_Length) {
                at += take;
                headerComplete(bytes + at - take, take);
            } else {
                m_Buffer.insert(m_Buffer.end(), bytes + at, bytes + at + take);
                at += take;
                if (m_Buffer.size() == m_Length) {
                    const std::vector<uint8_t> header = std::move(m_Buffer);
                    m_Buffer.clear();
                    headerComplete(header.data(), header.size());
                }
            }
            break;
        }
        case PAYLOAD: {
            const std::size_t take =
                std::min(m_IncomingPayloadSize - m_Buffer.size(), length - at);
            m_Buffer.insert(m_Buffer.end(), bytes + at, bytes + at + take);
            at += take;
            if (m_Buffer.size() == m_IncomingPayloadSize) {
                m_State = SEEK;
                dispatch();
            }
            break;
        }
        }
    }
    return !m_Refused;
}

void IPCDecoder::headerComplete(const uint8_t* header, std::size_t length) {
    m_Buffer.clear();
    // Parsing clears the packet; a header that fails to parse goes on with the fields read
    // before the failure and no payload.
    static const uint8_t empty = 0;
    const bool parsed =
        m_Incoming.ParseFromArray(header != nullptr ? header : &empty, static_cast<int>(length));
    m_IncomingPayloadSize = parsed ? m_Incoming.payload_size() : 0;
    if (m_IncomingPayloadSize > m_MaxPayloadSize) {
        refuse("payload", m_IncomingPayloadSize, m_MaxPayloadSize);
        return;
    }
    if (m_IncomingPayloadSize > 0) {
        m_State = PAYLOAD;
        return;
    }
    m_State = SEEK;
    dispatch();
}

void IPCDecoder::dispatch() {
    // The frame just completed becomes the current one; a frame cut short after it leaves it so.
    m_Packet.Swap(&m_Incoming);
    m_Incoming.Clear();
    m_PayloadSize = m_IncomingPayloadSize;
    m_IncomingPayloadSize = 0;
    m_Payload.swap(m_Buffer);
    m_Buffer.clear();
    m_ValueCursor = 0;
    m_DescriptionCursor = 0;
    m_ReadOffset = 0;
    switch (m_Packet.nature()) {
    case IPC::Packet::REQUEST:
        if (m_Server != nullptr) m_Server->onRequest(*this);
        return;
    case IPC::Packet::ATTACH:
        if (m_Server != nullptr) m_Server->onAttach(*this);
        return;
    case IPC::Packet::EVENT:
        if (m_Client != nullptr) m_Client->onEvent(*this);
        return;
    case IPC::Packet::ATTACHED:
        if (m_Client != nullptr) m_Client->onAttached(*this);
        return;
    case IPC::Packet::ATTACH_FAILED:
        if (m_Client != nullptr) m_Client->onAttachFailed(*this);
        return;
    case IPC::Packet::REQUEST_FAILED:
        if (m_Client != nullptr) m_Client->onRequestFailed(*this);
        return;
    case IPC::Packet::RESPONSE:
        if (m_Client != nullptr) m_Client->onResponse(*this);
        return;
    default:
        m_Log.errorArg(refusalLines(), "not supported nature=%d", int(m_Packet.nature()));
        return;
    }
}

bool IPCDecoder::matches(const RequestEntry& entry) const {
    return m_Packet.id() == entry.m_Id;
}

bool IPCDecoder::matches(const EventEntry& entry) const {
    return m_Packet.id() == entry.m_Id;
}

bool IPCDecoder::nextValue(IPC::DataDescription::DataType type, Value& value) {
    if (m_ValueCursor >= m_Packet.value_count()) return false;
    const std::size_t payloadSize = std::min<std::size_t>(m_PayloadSize, m_Payload.size());
    const uint8_t* payload = m_Payload.data();
    if (m_DescriptionCursor < m_Packet.data_size() &&
        m_Packet.data(m_DescriptionCursor).index() == m_ValueCursor) {
        const IPC::DataDescription& description = m_Packet.data(m_DescriptionCursor);
        ++m_DescriptionCursor;
        ++m_ValueCursor;
        if (description.has_type() && description.type() != type) return false;
        value.m_Count = description.has_count() ? description.count() : 1;
        if (description.has_size()) {
            if (m_ReadOffset + description.size() > payloadSize) return false;
            value.m_Data = payload + m_ReadOffset;
            value.m_Size = description.size();
            value.m_Inline = false;
            m_ReadOffset += description.size();
            return true;
        }
    } else {
        ++m_ValueCursor;
        value.m_Count = 1;
    }
    value.m_Inline = true;
    value.m_Data = payload + std::min(m_ReadOffset, payloadSize);
    value.m_Size = payloadSize - std::min(m_ReadOffset, payloadSize);
    return true;
}

void IPCDecoder::consumed(const Value& value, std::size_t bytes) {
    if (value.m_Inline) m_ReadOffset += bytes;
}

bool IPCDecoder::readMessage(google::protobuf::MessageLite& message) {
    if (m_PayloadSize == 0) return true;
    Value value;
    if (!nextValue(IPC::DataDescription::MESSAGE, value)) return false;
    if (value.m_Size == 0) return true;
    message.Clear();
    if (!message.ParseFromArray(value.m_Data, static_cast<int>(value.m_Size))) return false;
    consumed(value, message.ByteSizeLong());
    return true;
}

bool IPCDecoder::readString(std::string& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::STRING, value)) return false;
    const void* end = value.m_Size > 0 ? std::memchr(value.m_Data, 0, value.m_Size) : nullptr;
    if (end == nullptr) {
        // An inline string must end within the payload.
        if (value.m_Inline) return false;
        result.assign(reinterpret_cast<const char*>(value.m_Data), value.m_Size);
        return true;
    }
    const std::size_t length = static_cast<const uint8_t*>(end) - value.m_Data;
    result.assign(reinterpret_cast<const char*>(value.m_Data), length);
    consumed(value, length + 1);
    return true;
}

bool IPCDecoder::readFixed64(uint64_t& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::FIXED64, value)) return false;
    if (value.m_Size < sizeof result) return false;
    std::memcpy(&result, value.m_Data, sizeof result);
    consumed(value, sizeof result);
    return true;
}

bool IPCDecoder::readBool(bool& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::BYTE, value)) return false;
    if (value.m_Size < 1) return false;
    result = value.m_Data[0] != 0;
    consumed(value, 1);
    return true;
}

bool IPCDecoder::readChar(char& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::BYTE, value)) return false;
    if (value.m_Size < 1) return false;
    result = static_cast<char>(value.m_Data[0]);
    consumed(value, 1);
    return true;
}

bool IPCDecoder::readUInt32(uint32_t& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::UINT32, value)) return false;
    const std::size_t used = readVarint(value.m_Data, value.m_Size, result);
    if (used == 0) return false;
    consumed(value, used);
    return true;
}

bool IPCDecoder::readInt32(int32_t& result) {
    Value value;
    if (!nextValue(IPC::DataDescription::SINT32, value)) return false;
    uint32_t zigzag = 0;
    const std::size_t used = readVarint(value.m_Data, value.m_Size, zigzag);
    if (used == 0) return false;
    result = static_cast<int32_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1));
    consumed(value, used);
    return true;
}

bool IPCDecoder::readUInt32Array(std::vector<uint32_t>& results) {
    Value value;
    if (!nextValue(IPC::DataDescription::UINT32, value)) return false;
    std::size_t offset = 0;
    for (uint32_t k = 0; k < value.m_Count; ++k) {
        uint32_t element = 0;
        const std::size_t used = readVarint(value.m_Data + offset, value.m_Size - offset, element);
        if (used == 0) return false;
        results.push_back(element);
        offset += used;
    }
    consumed(value, offset);
    return true;
}

bool IPCDecoder::readBytes(std::vector<uint8_t>& results) {
    Value value;
    if (!nextValue(IPC::DataDescription::BYTE, value)) return false;
    results.insert(results.end(), value.m_Data, value.m_Data + value.m_Size);
    consumed(value, value.m_Size);
    return true;
}

}  // namespace ipc
}  // namespace base
}  // namespace qz
