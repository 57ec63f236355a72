#include "log/ExtendedHeader.h"

#include "log/Assertion.h"
#include "log/DltTender.h"
#include "log/Helper.h"
#include "log/LogGlobals.h"

#include <google/protobuf/message_lite.h>

#include <cstring>
#include <istream>
#include <ostream>

namespace qz {
namespace base {
namespace log {

namespace {

constexpr size_t MAX_LENGTH = 65535;

// Reads n bytes; what the stream cannot supply stays zero.
std::vector<uint8_t> readBytes(std::istream& in, size_t n) {
    std::vector<uint8_t> bytes(n, 0);
    if (n > 0 && in) in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(n));
    return bytes;
}

template <class T> T readValue(std::istream& in) {
    const std::vector<uint8_t> bytes = readBytes(in, sizeof(T));
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

template <class T> void writeValue(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

std::string readId(std::istream& in) {
    const std::vector<uint8_t> bytes = readBytes(in, 4);
    size_t end = 0;
    while (end < 4 && bytes[end] != 0) ++end;
    return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(end));
}

void writeId(std::ostream& out, const std::string& id) {
    char bytes[4] = {0, 0, 0, 0};
    std::memcpy(bytes, id.data(), std::min<size_t>(4, id.size()));
    out.write(bytes, 4);
}

template <class T> T littleEndian(const std::vector<uint8_t>& data) {
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = T((uint64_t(value) << 8) | data[i]);
    return value;
}

bool integerText(const std::vector<uint8_t>& data, uint32_t typeLength, bool isSigned,
                 std::string& out) {
    static const size_t lengths[] = {0, 1, 2, 4, 8};
    if (typeLength < 1 || typeLength > 4 || data.size() != lengths[typeLength]) return false;
    switch (data.size()) {
    case 1:
        out = isSigned ? std::to_string(int(int8_t(data[0]))) : std::to_string(unsigned(data[0]));
        break;
    case 2:
        out = isSigned ? std::to_string(int16_t(littleEndian<uint16_t>(data)))
                       : std::to_string(littleEndian<uint16_t>(data));
        break;
    case 4:
        out = isSigned ? std::to_string(int32_t(littleEndian<uint32_t>(data)))
                       : std::to_string(littleEndian<uint32_t>(data));
        break;
    default:
        out = isSigned ? std::to_string(int64_t(littleEndian<uint64_t>(data)))
                       : std::to_string(littleEndian<uint64_t>(data));
        break;
    }
    return true;
}

}  // namespace

size_t dltTypeLength(uint32_t typeInfo) {
    switch (typeInfo & DLT_TYPE_LENGTH_MASK) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 5: return 16;
    default: return 0;
    }
}

Argument::~Argument() = default;

StaticArgument::StaticArgument(uint32_t typeInfo) : m_TypeInfo(typeInfo) {}

StaticArgument::StaticArgument(std::istream& in) : m_TypeInfo(readValue<uint32_t>(in)) {
    if (m_TypeInfo & (DLT_TYPE_STRG | DLT_TYPE_RAWD)) {
        m_Data = readBytes(in, readValue<uint16_t>(in));
    } else if (m_TypeInfo & (DLT_TYPE_SINT | DLT_TYPE_UINT | DLT_TYPE_FLOA)) {
        m_Data = readBytes(in, dltTypeLength(m_TypeInfo));
    } else if (m_TypeInfo & DLT_TYPE_BOOL) {
        m_Data = readBytes(in, 1);
    } else if (m_TypeInfo & DLT_TYPE_TRAI) {
        m_Data = readBytes(in, readValue<uint16_t>(in));
    } else if (m_TypeInfo & DLT_TYPE_FIXP) {
        m_Data = readBytes(in, dltTypeLength(m_TypeInfo) + 4);
    } else {
        // Stream content is outside input: report it and let the empty data end the payload.
        assertionFailed("qzbase/src/log/Argument", 81, "!\"Unreachable\"", nullptr);
    }
}

void StaticArgument::appendUInt32(uint32_t value) {
    for (int i = 0; i < 4; ++i) m_Data.push_back(uint8_t(value >> (8 * i)));
}

bool StaticArgument::getUInt32(uint32_t& out) const {
    if (!(m_TypeInfo & DLT_TYPE_UINT) || m_Data.size() != 4) return false;
    out = littleEndian<uint32_t>(m_Data);
    return true;
}

std::string StaticArgument::toText() const {
    if (m_Data.empty()) return std::string();
    if (m_TypeInfo & DLT_TYPE_RAWD) return "[" + Helper::bytesToHex(m_Data) + "]";
    if (m_TypeInfo & DLT_TYPE_STRG) return Helper::bytesToText(m_Data);
    const uint32_t typeLength = m_TypeInfo & DLT_TYPE_LENGTH_MASK;
    std::string text;
    if ((m_TypeInfo & DLT_TYPE_SINT) && integerText(m_Data, typeLength, true, text)) return text;
    if ((m_TypeInfo & DLT_TYPE_UINT) && integerText(m_Data, typeLength, false, text)) return text;
    if ((m_TypeInfo & DLT_TYPE_BOOL) && m_Data.size() == 1) return m_Data[0] ? "true" : "false";
    if (m_TypeInfo & DLT_TYPE_FLOA) {
        std::ostringstream out;
        if (m_Data.size() == 4) {
            float value;
            std::memcpy(&value, m_Data.data(), 4);
            out << value;
            return out.str();
        }
        if (m_Data.size() == 8) {
            double value;
            std::memcpy(&value, m_Data.data(), 8);
            out << value;
            return out.str();
        }
    }
    if (m_TypeInfo & DLT_TYPE_FIXP) return "[" + Helper::bytesToHex(m_Data) + "]";
    return std::string();
}

void StaticArgument::write(std::ostream& out) const {
    const size_t length = std::min(m_Data.size(), MAX_LENGTH);
    if (m_TypeInfo & (DLT_TYPE_STRG | DLT_TYPE_RAWD)) {
        writeValue<uint32_t>(out, m_TypeInfo);
        writeValue<uint16_t>(out, uint16_t(length));
        out.write(reinterpret_cast<const char*>(m_Data.data()), std::streamsize(length));
    } else if (m_TypeInfo & (DLT_TYPE_SINT | DLT_TYPE_UINT)) {
        writeValue<uint32_t>(out, m_TypeInfo);
        out.write(reinterpret_cast<const char*>(m_Data.data()), std::streamsize(length));
    } else {
        fatalAssertionFailed("qzbase/src/log/Argument", 162, "!\"Unreachable\"", nullptr);
    }
}

NonStaticArgument::NonStaticArgument(uint32_t messageId, std::vector<uint8_t> payload)
    : m_MessageId(messageId) {
    m_Data = std::move(payload);
}

std::string NonStaticArgument::toText() const {
    return "ID=" + std::to_string(m_MessageId) + " " + Helper::bytesToHex(m_Data);
}

void NonStaticArgument::write(std::ostream&) const {
    fatalAssertionFailed("qzbase/src/log/Argument", 96, "!\"Unreachable\"", nullptr);
}

ExtendedHeader::ExtendedHeader() : m_MessageInfo(0x01), m_ArgumentCount(0) {}

ExtendedHeader::~ExtendedHeader() { clearArguments(); }

void ExtendedHeader::read(std::istream& in) {
    m_MessageInfo = readValue<uint8_t>(in);
    m_ArgumentCount = readValue<uint8_t>(in);
    m_ApplicationId = readId(in);
    m_ContextId = readId(in);
}

void ExtendedHeader::write(std::ostream& out) const {
    writeValue<uint8_t>(out, m_MessageInfo);
    writeValue<uint8_t>(out, m_ArgumentCount);
    writeId(out, m_ApplicationId);
    writeId(out, m_ContextId);
    for (const auto& argument : m_Arguments) argument->write(out);
}

void ExtendedHeader::clearArguments() {
    m_Arguments.clear();
    m_ArgumentCount = 0;
}

void ExtendedHeader::setMessage(const google::protobuf::MessageLite& message) {
    if (!message.IsInitialized()) return;
    std::string bytes;
    try {
        if (!message.SerializeToString(&bytes)) return;
    } catch (...) {
        return;
    }
    auto hash = std::make_shared<StaticArgument>(DLT_TYPE_UINT | 3);
    hash->appendUInt32(dltTenderTypeHash());
    auto raw = std::make_shared<StaticArgument>(DLT_TYPE_RAWD);
    raw->m_Data.assign(bytes.begin(), bytes.end());
    m_Arguments.push_back(hash);
    m_Arguments.push_back(raw);
    m_ArgumentCount = uint8_t(m_ArgumentCount + 2);
}

bool ExtendedHeader::readArguments(uint64_t payloadOffset, uint32_t payloadLength,
                                   uint8_t headerFlags, std::istream& in) {
    if (!m_Arguments.empty()) return true;
    in.clear();
    if (isVerbose()) {
        in.seekg(std::streamoff(payloadOffset));
        for (unsigned i = 0; i < m_ArgumentCount; ++i) {
            auto argument = std::make_shared<StaticArgument>(in);
            const bool empty = argument->m_Data.empty();
            m_Arguments.push_back(std::move(argument));
            if (empty) break;
        }
        return true;
    }
    if (payloadLength < 4) return false;
    // A DLT message length has 16 bits; a larger value cannot come from a real header.
    payloadLength = std::min<uint32_t>(payloadLength, MAX_LENGTH);
    in.seekg(std::streamoff(payloadOffset));
    uint32_t messageId = readValue<uint32_t>(in);
    if (headerFlags & 0x02) messageId = Helper::swap32(messageId);
    m_Arguments.push_back(
        std::make_shared<NonStaticArgument>(messageId, readBytes(in, payloadLength - 4)));
    return true;
}

bool ExtendedHeader::toText(std::string& out) const {
    if (!isVerbose()) return false;
    std::string text;
    bool first = true;
    for (const auto& argument : m_Arguments) {
        if (!first) text += ' ';
        first = false;
        const std::string part = argument->toText();
        if (part.empty()) {
            text += "[null]";
        } else if (m_Arguments.size() >= 2 && part.find_first_of(" \t") != std::string::npos) {
            text += '"';
            text += part;
            text += '"';
        } else {
            text += part;
        }
    }
    out = text;
    return true;
}

bool ExtendedHeader::readText(uint64_t payloadOffset, uint32_t payloadLength, uint8_t headerFlags,
                              std::istream& in, std::string& out) {
    if (!readArguments(payloadOffset, payloadLength, headerFlags, in)) return false;
    return toText(out);
}

bool ExtendedHeader::isProtobufPayload() const {
    // Our own loggers write the marker as a signed 32-bit value, followed by more arguments.
    if (m_ArgumentCount < 3 || m_Arguments.empty()) return false;
    auto* first = dynamic_cast<const StaticArgument*>(m_Arguments[0].get());
    if (first == nullptr || first->m_Data.size() != 4) return false;
    if (!(first->typeInfo() & (DLT_TYPE_UINT | DLT_TYPE_SINT))) return false;
    return littleEndian<uint32_t>(first->m_Data) == protobufMarker;
}

void formatDltMessage(const std::string& ecuId, const ExtendedHeader& header,
                      std::ostringstream& out) {
    out.str(std::string());
    out.clear();
    std::string name = findContextName(header.m_ContextId.c_str());
    if (name.empty()) name = header.m_ContextId;
    std::string text;
    header.toText(text);
    out << ecuId << ':' << header.m_ApplicationId << ':' << name << " \"" << text << '"';
}

}  // namespace log
}  // namespace base
}  // namespace qz
