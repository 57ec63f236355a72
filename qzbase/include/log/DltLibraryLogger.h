#pragma once

// The message logger that hands log output to the GENIVI DLT user library (and through it to the
// DLT daemon) instead of writing DLT frames itself. Logging initialisation installs it when
// section "DLT" key "Logger" names "genivi" or no known target.
//
// One DLT context per four-character context id, shared by every anchor with that id; hash
// translations go out on the context "CTXT". Protobuf payloads are compressed when worthwhile
// and cut into parts that fit both the log container size and the library's message buffer.

#include "log/IMessageLogger.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qz {
namespace base {
namespace log {

class DltLibraryLogger : public IMessageLogger {
public:
    // Registers the application with the library when the output mask has 0x400.
    DltLibraryLogger(const std::string& application, const std::string& description);
    ~DltLibraryLogger() override;
    DltLibraryLogger(const DltLibraryLogger&) = delete;
    DltLibraryLogger& operator=(const DltLibraryLogger&) = delete;

    bool registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                         int traceStatus) override;
    bool contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                        const std::string& text, uint32_t timestamp,
                        const NDltTender::DltTender& tender) override;
    bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t timestamp,
                 const NDltTender::DltTender& tender) override;
    bool logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override;
    // Serialised messages cannot be handed on: a text line says so instead.
    bool logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t timestamp,
                   const NDltTender::DltTender& tender) override;

    // Bytes of protobuf payload per DLT message: the log container size minus 100, but no more
    // than the library's message buffer leaves room for.
    static size_t partSize();

private:
    struct DltHandle;
    // The DLT context of the anchor: its handle, or the one registered for its id (replayed
    // start-up entries carry copies of anchors that were registered under that id).
    DltHandle* contextOf(const std::shared_ptr<Anchor>& anchor);

    std::mutex m_Mutex;
    std::map<std::string, std::shared_ptr<DltHandle>> m_Contexts;
    std::once_flag m_TranslationOnce;
    std::unique_ptr<DltHandle> m_Translation;
};

}  // namespace log
}  // namespace base
}  // namespace qz
