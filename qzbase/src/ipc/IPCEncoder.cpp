/*
 * Builds one IPC frame: the bytes 0x5B 0x26, the header length as a varint, the protobuf header
 * m_Packet and the raw payload. A constructor fixes nature, id and token; then each writer appends
 * its value to m_Payload, adds a description to the header where one is needed and raises the
 * value count. finish joins the parts at the end of the caller's buffer. A failed step clears
 * m_Ok, which is not set again, so a later finish writes nothing. The static build functions run
 * this whole sequence in one call.
 */
#include "ipc/IPCEncoder.h"

#include "ipc/IPCDescription.h"
#include "log/Context.h"

#include <google/protobuf/message_lite.h>

#include <cstring>
#include <new>

namespace qz {
namespace base {
namespace ipc {

namespace {

// Built at load and never destroyed: encoders may run while the process exits.
const log::ContextStandard* const g_Log =
    new log::ContextStandard(typeid(IPCEncoder), nullptr, log::DEFAULT_MASK);

constexpr std::size_t MIN_SCRATCH = 1000;

// Bytes that value takes as a varint, seven bits to a byte: 127 gives 1, 300 gives 2, and 0 still
// gives 1.
std::size_t varintSize(uint32_t value) {
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

}  // namespace

IPCEncoder::IPCEncoder(uint32_t id, IPC::Packet::Nature nature, uint32_t token) {
    m_Packet.set_nature(nature);
    m_Packet.set_id(id);
    // Zero stands for no token: the field stays absent, so has_token is false at the receiver.
    if (token != 0) m_Packet.set_token(token);
}

IPCEncoder::IPCEncoder(const EventEntry& event) : IPCEncoder(event.m_Id, IPC::Packet::EVENT) {}

IPCEncoder::IPCEncoder(const RequestEntry& request, uint32_t token)
    : IPCEncoder(request.m_Id, IPC::Packet::REQUEST, token) {}

IPCEncoder IPCEncoder::makeResponse(uint32_t id, uint32_t token) {
    return IPCEncoder(id, IPC::Packet::RESPONSE, token);
}

IPCEncoder IPCEncoder::makeResponse(const RequestEntry& request, uint32_t token) {
    return IPCEncoder(request.m_Id, IPC::Packet::RESPONSE, token);
}

IPCEncoder IPCEncoder::makeResponse(const IPC::Packet& request) {
    return IPCEncoder(request.id(), IPC::Packet::RESPONSE, request.token());
}

IPCEncoder::IPCEncoder(const IPCEncoder& other)
    : m_Packet(other.m_Packet), m_Ok(other.m_Ok), m_Typed(other.m_Typed) {}

IPCEncoder::IPCEncoder(IPCEncoder&& other) noexcept
    : m_Packet(std::move(other.m_Packet)),
      m_Payload(std::move(other.m_Payload)),
      m_Scratch(std::move(other.m_Scratch)),
      m_Ok(other.m_Ok),
      m_Typed(other.m_Typed) {}

IPCEncoder::~IPCEncoder() = default;

// Adds a description for the value about to be counted. Its index is the count so far, so this
// must run before valueWritten: the third value gets index 2. The type goes in only in typed mode.
IPC::DataDescription* IPCEncoder::describe(IPC::DataDescription::DataType type) {
    IPC::DataDescription* description = m_Packet.add_data();
    description->set_index(m_Packet.value_count());
    if (m_Typed) description->set_type(type);
    return description;
}

void IPCEncoder::valueWritten() {
    m_Packet.set_value_count(m_Packet.value_count() + 1);
}

void IPCEncoder::appendVarint(uint32_t value) {
    while (value >= 0x80) {
        // The cast keeps the low eight bits, so 300 goes out as 0xAC (0x2C with the continuation
        // bit) and then 0x02.
        m_Payload.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_Payload.push_back(static_cast<uint8_t>(value));
}

void IPCEncoder::writeBytes(const void* data, std::size_t length) {
    // Described in both modes, because raw bytes have no end mark and the reader needs their
    // length.
    describe(IPC::DataDescription::BYTE)->set_size(static_cast<uint32_t>(length));
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    if (length > 0) m_Payload.insert(m_Payload.end(), begin, begin + length);
    valueWritten();
}

void IPCEncoder::writeByte(char value) {
    if (m_Typed) describe(IPC::DataDescription::BYTE);
    m_Payload.push_back(static_cast<uint8_t>(value));
    valueWritten();
}

void IPCEncoder::writeByte(bool value) {
    writeByte(static_cast<char>(value ? 1 : 0));
}

void IPCEncoder::writeSingleByte(uint8_t value) {
    if (m_Typed) describe(IPC::DataDescription::SINGLE_BYTE);
    m_Payload.push_back(value);
    valueWritten();
}

void IPCEncoder::writeFixed64(uint64_t value) {
    if (m_Typed) describe(IPC::DataDescription::FIXED64);
    uint8_t bytes[sizeof value];
    // Copied in the machine's own byte order; on a little-endian one 0x0807060504030201 goes out
    // as 1, 2, 3 and so on up to 8.
    std::memcpy(bytes, &value, sizeof value);
    m_Payload.insert(m_Payload.end(), bytes, bytes + sizeof value);
    valueWritten();
}

void IPCEncoder::writeString(const std::string& value) {
    if (m_Typed) {
        // The size includes the closing zero byte: "abc" is described with 4.
        describe(IPC::DataDescription::STRING)->set_size(static_cast<uint32_t>(value.size() + 1));
    }
    m_Payload.insert(m_Payload.end(), value.begin(), value.end());
    m_Payload.push_back(0);
    valueWritten();
}

void IPCEncoder::writeString(const char* value) {
    writeString(std::string(value != nullptr ? value : ""));
}

void IPCEncoder::writeUInt32Array(const std::vector<uint32_t>& values) {
    // Described in both modes, since the count tells the reader where the array ends. The size in
    // bytes is known only after the varints are written, so typed mode fills it in then.
    IPC::DataDescription* description = describe(IPC::DataDescription::UINT32);
    description->set_count(static_cast<uint32_t>(values.size()));
    const std::size_t start = m_Payload.size();
    for (uint32_t value : values) appendVarint(value);
    if (m_Typed) description->set_size(static_cast<uint32_t>(m_Payload.size() - start));
    valueWritten();
}

void IPCEncoder::writeInt32(int32_t value) {
    if (m_Typed) describe(IPC::DataDescription::SINT32);
    // Zigzag keeps small negative numbers short: 0 gives 0, -1 gives 1, 1 gives 2. The right shift
    // spreads the sign bit, giving all ones for a negative value and zero otherwise.
    const uint32_t zigzag =
        (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
    appendVarint(zigzag);
    valueWritten();
}

void IPCEncoder::writeUInt32(uint32_t value) {
    if (m_Typed) describe(IPC::DataDescription::UINT32);
    appendVarint(value);
    valueWritten();
}

bool IPCEncoder::encodeMessage(const google::protobuf::MessageLite& message) {
    const std::size_t size = message.ByteSizeLong();
    // m_Scratch is kept between messages and replaced only when too small; swapping in a new
    // buffer avoids copying the old bytes.
    if (m_Scratch.size() < size) {
        try {
            std::vector<uint8_t>(std::max(size, MIN_SCRATCH)).swap(m_Scratch);
        } catch (const std::bad_alloc&) {
            std::vector<uint8_t>().swap(m_Scratch);
            // buildResponse ignores this method's return value; clearing m_Ok is what makes its
            // finish fail.
            m_Ok = false;
            g_Log->error("Buffer to small, need %zu, but can't allocate", size);
            return false;
        }
    }
    if (size > 0 && !message.SerializeToArray(m_Scratch.data(), static_cast<int>(size))) {
        m_Ok = false;
        g_Log->error("Can't serialize");
        return false;
    }
    m_Payload.insert(m_Payload.end(), m_Scratch.begin(), m_Scratch.begin() + size);
    // An empty message adds no bytes but is still described, with size 0, and counted.
    describe(IPC::DataDescription::MESSAGE)->set_size(static_cast<uint32_t>(size));
    valueWritten();
    return true;
}

// Appends the frame to output, keeping what is already there, so several frames can share one
// buffer. Every failure return comes before output is touched.
bool IPCEncoder::finish(std::vector<uint8_t>& output) {
    if (!m_Ok) {
        g_Log->error("Can't create because of encoding issues");
        return false;
    }
    if (!m_Payload.empty()) m_Packet.set_payload_size(static_cast<uint32_t>(m_Payload.size()));
    uint8_t header[MAX_HEADER_SIZE];
    const std::size_t headerSize = m_Packet.ByteSizeLong();
    if (headerSize > MAX_HEADER_SIZE ||
        !m_Packet.SerializeToArray(header, static_cast<int>(headerSize))) {
        m_Ok = false;
        g_Log->error("Can't serialize");
        return false;
    }
    output.reserve(output.size() + 2 + varintSize(headerSize) + headerSize + m_Payload.size());
    output.push_back(0x5B);
    output.push_back(0x26);
    uint32_t length = static_cast<uint32_t>(headerSize);
    while (length >= 0x80) {
        output.push_back(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    output.push_back(static_cast<uint8_t>(length));
    output.insert(output.end(), header, header + headerSize);
    output.insert(output.end(), m_Payload.begin(), m_Payload.end());
    return true;
}

bool IPCEncoder::buildRequestFailed(uint32_t id, uint32_t token, std::vector<uint8_t>& output) {
    return IPCEncoder(id, IPC::Packet::REQUEST_FAILED, token).finish(output);
}

bool IPCEncoder::buildAttached(uint32_t id, std::vector<uint8_t>& output) {
    return IPCEncoder(id, IPC::Packet::ATTACHED).finish(output);
}

bool IPCEncoder::buildAttachFailed(uint32_t id, std::vector<uint8_t>& output) {
    return IPCEncoder(id, IPC::Packet::ATTACH_FAILED).finish(output);
}

bool IPCEncoder::buildAttach(uint32_t id, std::vector<uint8_t>& output) {
    return IPCEncoder(id, IPC::Packet::ATTACH).finish(output);
}

bool IPCEncoder::buildResponse(uint32_t id, uint32_t token,
                               const google::protobuf::MessageLite* message,
                               std::vector<uint8_t>& output) {
    IPCEncoder encoder(id, IPC::Packet::RESPONSE, token);
    if (message != nullptr) encoder.encodeMessage(*message);
    return encoder.finish(output);
}

}  // namespace ipc
}  // namespace base
}  // namespace qz
