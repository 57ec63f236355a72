/*
 * Turns log calls into DLT messages and passes them to an ILogStream without their leading prefix.
 * Each record is filled by prepare() and the add calls on a local Header, then serialised and
 * handed over by writeBody(). Messages given as protobuf objects go through the shared helper that
 * cuts them into parts.
 */
#include "log/DltStreamLogger.h"

#include "MessageParts.h"
#include "log/Context.h"
#include "log/Header.h"
#include "log/LogGlobals.h"

#include "DltTender.pb.h"

namespace qz {
namespace base {
namespace log {

namespace {

// Leaves the message counter alone, since the stream supplies its own.
void prepare(Header& header, const std::string& contextId, int level, uint32_t timestamp) {
    header.setEcu(getEcuId());
    header.setTimestamp(timestamp);
    header.setApplicationId(getApplicationName());
    header.setContextId(contextId);
    header.setLogInfo(level);
}

}  // namespace

DltStreamLogger::DltStreamLogger(const std::shared_ptr<ILogStream>& stream) : m_Stream(stream) {}

DltStreamLogger::~DltStreamLogger() = default;

bool DltStreamLogger::writeBody(Header& header) {
    std::string message;
    // The size check keeps the subtraction below from wrapping around.
    if (!header.write(message) || message.size() < Header::STREAM_PREFIX) return false;
    // The stream writes header type, its own counter and the length itself.
    m_Stream->write(reinterpret_cast<const uint8_t*>(message.data()) + Header::STREAM_PREFIX,
                    uint32_t(message.size() - Header::STREAM_PREFIX));
    // True means the record was handed to the stream; it says nothing about delivery.
    return true;
}

bool DltStreamLogger::registerContext(const std::shared_ptr<Anchor>&, int, int) { return true; }

// The name and id of the context travel as arguments, while the record itself is filed under
// "CTXT". The result tells only that a stream and an anchor were present.
bool DltStreamLogger::contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                     const std::string& text, uint32_t timestamp,
                                     const NDltTender::DltTender& tender) {
    if (!m_Stream || !anchor) return false;
    Header header;
    prepare(header, "CTXT", LEVEL_INFO, timestamp);
    header.addString(anchor->name());
    header.addString(anchor->id());
    header.addInt32(int32_t(mask));
    header.addString(text);
    header.addTender(tender);
    writeBody(header);
    return true;
}

bool DltStreamLogger::logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                              const std::string& argumentText, int level, uint32_t timestamp,
                              const NDltTender::DltTender& tender) {
    if (!m_Stream || !anchor) return false;
    Header header;
    prepare(header, anchor->id(), level, timestamp);
    header.addString(text);
    // Without argument text the record has one string argument instead of two.
    if (!argumentText.empty()) header.addString(argumentText);
    header.addTender(tender);
    return writeBody(header);
}

bool DltStreamLogger::logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                                 const google::protobuf::MessageLite& message,
                                 const NDltTender::DltTender& tender) {
    if (!m_Stream) return false;
    // The part size is worked out on each call, so a changed container size takes effect with the
    // next message.
    return detail::logMessageInParts(*this, anchor, level, message, tender,
                                     protobufPartSize(Context::getLogContainerMaxSize()));
}

// Sends the bytes as one record without splitting; if the whole message exceeds 0xFFFF bytes,
// Header::write() refuses it and the result is false.
bool DltStreamLogger::logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                                const std::string& bytes, int level, uint32_t timestamp,
                                const NDltTender::DltTender& tender) {
    if (!m_Stream || !anchor) return false;
    Header header;
    prepare(header, anchor->id(), level, timestamp);
    // Marker, type hash and payload keep the same order as in DltDaemonLogger::writeBinaryFrame();
    // change both together.
    header.addInt32(int32_t(ExtendedHeader::protobufMarker));
    header.addInt32(int32_t(typeHash));
    header.addRaw(bytes);
    header.addTender(tender);
    return writeBody(header);
}

}  // namespace log
}  // namespace base
}  // namespace qz
