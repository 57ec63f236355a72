#pragma once

// An output stream whose bytes travel through a log context as NFileLog.FileLog records, so
// that a whole file (a serialised settings record, say) can be followed in a trace. Content up
// to 8999 bytes goes as one record; longer content as parts of 9000 bytes sharing a random id,
// numbered 1, 2, ... and closed by a part with sequence 0. Without DEBUG on the context the
// stream swallows everything.

#include "basics/NoCopy.h"
#include "log/Context.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace NFileLog {
class FileLog;
}  // namespace NFileLog

namespace qz {
namespace base {
namespace log {

class ContextFileStream : public std::ostream, private basics::NoCopy {
public:
    static constexpr std::size_t RECORD_SIZE = 9000;

    class ContextStreamBuf : public std::streambuf {
    public:
        explicit ContextStreamBuf(const Context* context);
        ~ContextStreamBuf() override;

        bool open(const std::string& name, const std::string& contentType);
        void close();
        bool isOpen() const { return m_Open; }

    protected:
        int_type overflow(int_type character) override;
        std::streamsize xsputn(const char* data, std::streamsize count) override;

    private:
        void sendFull();

        const Context* m_Context;
        bool m_Open = false;
        std::shared_ptr<NFileLog::FileLog> m_Record;
    };

    ContextFileStream(const Context& context, const std::string& name,
                      const std::string& contentType);
    explicit ContextFileStream(const Context& context);
    ~ContextFileStream() override;

    // Closes an open record and starts a new one; false (and closed) while DEBUG is off.
    bool open(const std::string& name, const std::string& contentType);
    // Sends the last part; nothing when not open.
    void close();
    bool isOpen() const { return m_Buffer.isOpen(); }

private:
    ContextStreamBuf m_Buffer;
};

}  // namespace log
}  // namespace base
}  // namespace qz
