#pragma once

// The message logger behind every log output other than the DLT daemon and the DLT library:
// it turns each call into the body of one DLT message (everything after the length field) and
// hands it to a log stream, normally the logger's content queue, which passes it on to the
// file, socket, callback or IPC output. The bodies carry exactly the messages that the DLT
// daemon logger writes into the FIFO.

#include "log/ILogStream.h"
#include "log/IMessageLogger.h"

#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {

class Header;

class DltStreamLogger : public IMessageLogger {
public:
    // stream may be empty: then nothing is written.
    explicit DltStreamLogger(const std::shared_ptr<ILogStream>& stream);
    ~DltStreamLogger() override;

    bool registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                         int traceStatus) override;
    // False without a stream.
    bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                        const std::string& text, uint32_t timestamp,
                        const NDltTender::DltTender& tender) override;
    bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t timestamp,
                 const NDltTender::DltTender& tender) override;
    bool logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override;
    bool logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t timestamp,
                   const NDltTender::DltTender& tender) override;

    const std::shared_ptr<ILogStream>& stream() const { return m_Stream; }

private:
    bool writeBody(Header& header);

    std::shared_ptr<ILogStream> m_Stream;
};

}  // namespace log
}  // namespace base
}  // namespace qz
