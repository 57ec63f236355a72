#pragma once

// The part of a DLT message that follows the standard header: the extended header and its
// payload arguments, read from and written to streams in the layout of the DLT protocol, and
// turned into text. The DLT daemon and stream loggers write messages with it; log readers read
// stored messages back with it.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace qz {
namespace base {
namespace log {

// Bits of a verbose argument's type info.
enum : uint32_t {
    DLT_TYPE_LENGTH_MASK = 0x0F,
    DLT_TYPE_BOOL = 0x10,
    DLT_TYPE_SINT = 0x20,
    DLT_TYPE_UINT = 0x40,
    DLT_TYPE_FLOA = 0x80,
    DLT_TYPE_STRG = 0x200,
    DLT_TYPE_RAWD = 0x400,
    DLT_TYPE_FIXP = 0x1000,
    DLT_TYPE_TRAI = 0x2000,
};

// Length of a value for the TYLE field (1 = 8 bit ... 5 = 128 bit; others 0 bytes).
size_t dltTypeLength(uint32_t typeInfo);

class Argument {
public:
    virtual ~Argument();
    virtual std::string toText() const = 0;
    virtual void write(std::ostream& out) const = 0;

    std::vector<uint8_t> m_Data;
};

// A verbose argument: type info and value bytes.
class StaticArgument : public Argument {
public:
    explicit StaticArgument(uint32_t typeInfo);
    // Reads one argument; bytes the stream cannot supply stay zero. An unsupported type is
    // reported as a failed assertion and leaves the data empty, which ends the payload.
    explicit StaticArgument(std::istream& in);

    uint32_t typeInfo() const { return m_TypeInfo; }
    void appendUInt32(uint32_t value);
    bool getUInt32(uint32_t& out) const;

    std::string toText() const override;
    // Strings and raw data (16-bit length, cut at 65535 bytes), signed and unsigned integers.
    void write(std::ostream& out) const override;

private:
    uint32_t m_TypeInfo;
};

// A non-verbose payload: message id and the bytes after it. Text only; it cannot be written.
class NonStaticArgument : public Argument {
public:
    NonStaticArgument(uint32_t messageId, std::vector<uint8_t> payload);
    uint32_t messageId() const { return m_MessageId; }
    std::string toText() const override;
    void write(std::ostream& out) const override;

private:
    uint32_t m_MessageId;
};

class ExtendedHeader {
public:
    // "TORP" in little-endian order: the first argument of a protobuf payload.
    static constexpr uint32_t protobufMarker = 0x50524F54;

    ExtendedHeader();
    ~ExtendedHeader();

    // The 10 header bytes; the arguments are read by readArguments.
    void read(std::istream& in);
    // The 10 header bytes, then every argument.
    void write(std::ostream& out) const;
    void clearArguments();
    // Appends the tender type hash and the serialised message (used for the log tender); a
    // message without its required fields, or one that fails to serialise, appends nothing.
    void setMessage(const google::protobuf::MessageLite& message);
    // Reads the payload of a stored message: its stream offset, its length and the standard
    // header's flags (bit 1: big-endian). Nothing is read when arguments are present already.
    bool readArguments(uint64_t payloadOffset, uint32_t payloadLength, uint8_t headerFlags,
                       std::istream& in);
    // The arguments as text; false for a non-verbose header.
    bool toText(std::string& out) const;
    bool readText(uint64_t payloadOffset, uint32_t payloadLength, uint8_t headerFlags,
                  std::istream& in, std::string& out);
    bool isProtobufPayload() const;
    bool isVerbose() const { return (m_MessageInfo & 0x01) != 0; }

    uint8_t m_MessageInfo;
    uint8_t m_ArgumentCount;
    std::string m_ApplicationId;
    std::string m_ContextId;
    std::vector<std::shared_ptr<Argument>> m_Arguments;
};

// The text form of a received message: "<ECU>:<application id>:<context name or id> \"<text>\"".
void formatDltMessage(const std::string& ecuId, const ExtendedHeader& header,
                      std::ostringstream& out);

}  // namespace log
}  // namespace base
}  // namespace qz
