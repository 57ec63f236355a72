/*
 * Presents a log record as an ostream: bytes written to it gather in one protobuf record, which
 * goes out through the context's debugBinary() at RECORD_SIZE bytes and once more on close.
 * Opening works only while the context has debug enabled; otherwise the stream stays closed and
 * drops its input. The stream keeps a pointer to the context, which must outlive it.
 */
#include "log/ContextFileStream.h"

#include "FileLog.pb.h"
#include "os/Timer.h"

#include <cstdlib>

namespace qz {
namespace base {
namespace log {

namespace {
// Shared by every stream; only feeds the random id, so it needs no lock.
uint32_t g_LastRecordId = 0;
}  // namespace

ContextFileStream::ContextStreamBuf::ContextStreamBuf(const Context* context)
    : m_Context(context), m_Record(std::make_shared<NFileLog::FileLog>()) {}

ContextFileStream::ContextStreamBuf::~ContextStreamBuf() = default;

bool ContextFileStream::ContextStreamBuf::open(const std::string& name,
                                               const std::string& contentType) {
    // Reopening first sends what the previous file still holds, under its own name.
    if (m_Open) close();
    m_Record->Clear();
    if (m_Context != nullptr && m_Context->isDebugEnabled()) {
        m_Record->set_name(name);
        m_Record->set_contenttype(contentType);
        m_Record->mutable_data()->reserve(RECORD_SIZE);
        m_Open = true;
    }
    return m_Open;
}

void ContextFileStream::ContextStreamBuf::close() {
    if (!m_Open) return;
    // Sequence 0 marks the last chunk of a split file; a file that fitted one record carries
    // neither id nor sequence.
    if (m_Record->has_sequence()) m_Record->set_sequence(0);
    m_Context->debugBinary(*m_Record);
    m_Open = false;
    m_Record->Clear();
}

void ContextFileStream::ContextStreamBuf::sendFull() {
    // An id shows that a chunk has already gone out. Two and a half records of data leave as
    // sequence 1, 2 and, from close(), 0. Name and content type stay set for each chunk, as only
    // the data is cleared.
    if (m_Record->has_id()) {
        m_Record->set_sequence(m_Record->sequence() + 1);
    } else {
        const uint32_t id = uint32_t(std::rand()) ^ uint32_t(os::Timer::now()) ^ g_LastRecordId;
        g_LastRecordId = id;
        m_Record->set_id(id);
        m_Record->set_sequence(1);
    }
    m_Context->debugBinary(*m_Record);
    m_Record->mutable_data()->clear();
}

ContextFileStream::ContextStreamBuf::int_type ContextFileStream::ContextStreamBuf::overflow(
    int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    // A closed stream swallows what it is given and still reports success.
    if (!m_Open) return character;
    m_Record->mutable_data()->push_back(traits_type::to_char_type(character));
    if (m_Record->data().size() >= RECORD_SIZE) sendFull();
    return character;
}

std::streamsize ContextFileStream::ContextStreamBuf::xsputn(const char* data,
                                                           std::streamsize count) {
    if (!m_Open) return count;
    std::streamsize done = 0;
    while (done < count) {
        std::string& buffer = *m_Record->mutable_data();
        // At least 1, since both write paths send a full record at once; the loop therefore
        // advances on each pass.
        const std::size_t room = RECORD_SIZE - buffer.size();
        const std::size_t take = std::min<std::size_t>(room, std::size_t(count - done));
        buffer.append(data + done, take);
        done += std::streamsize(take);
        if (buffer.size() >= RECORD_SIZE) sendFull();
    }
    return count;
}

ContextFileStream::ContextFileStream(const Context& context, const std::string& name,
                                     const std::string& contentType)
    : std::ostream(nullptr), m_Buffer(&context) {
    // The base starts with a null buffer because m_Buffer is not constructed yet; rdbuf() also
    // clears the badbit this caused.
    rdbuf(&m_Buffer);
    m_Buffer.open(name, contentType);
}

ContextFileStream::ContextFileStream(const Context& context)
    : std::ostream(nullptr), m_Buffer(&context) {
    rdbuf(&m_Buffer);
}

ContextFileStream::~ContextFileStream() {
    if (m_Buffer.isOpen()) {
        try {
            m_Buffer.close();
        } catch (...) {
        }
    }
}

bool ContextFileStream::open(const std::string& name, const std::string& contentType) {
    // Drops error bits left from earlier use, which would block writes to the new file.
    clear();
    return m_Buffer.open(name, contentType);
}

void ContextFileStream::close() { m_Buffer.close(); }

}  // namespace log
}  // namespace base
}  // namespace qz
