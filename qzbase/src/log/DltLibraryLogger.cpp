/*
 * Sends text lines and protobuf messages to the DLT library, each followed by a serialised tender.
 * registerContext() creates one library context per id and ties it to the anchor; logText() and
 * logMessage() find it again through contextOf() and return false when there is none or when the
 * library does not take the line. Messages larger than partSize() are split into parts.
 * contextMessage() uses a library context of its own to publish which name belongs to which id. A
 * mutex guards the map of contexts.
 */
#include "log/DltLibraryLogger.h"

#include "DltTender.pb.h"
#include "log/Context.h"
#include "log/DltTender.h"
#include "log/LogGlobals.h"
#include "os/Timer.h"
#include "strings/Hash.h"

#include <dlt/dlt.h>
#include <dlt/dlt_version.h>

#include <google/protobuf/message_lite.h>

#include <cstdio>
#include <cstdlib>

namespace qz {
namespace base {
namespace log {

struct DltLibraryLogger::DltHandle {
    DltContext m_Dlt{};
    bool m_Registered = false;
};

namespace {

constexpr int32_t PROTOBUF_MARKER = 0x50524F54;
// Room for the arguments around a payload part: marker, type hash, raw header, tender hash and
// the serialised tender.
constexpr size_t PART_OVERHEAD = 100;

// The library's per-message buffer: its default, or what DLT_LOG_MSG_BUF_LEN sets for it.
size_t libraryBufferSize() {
    // Worked out once, so a later change of the environment has no effect.
    static const size_t size = [] {
        size_t value = DLT_USER_BUF_MAX_SIZE;
        if (const char* text = std::getenv("DLT_LOG_MSG_BUF_LEN")) {
            char* end = nullptr;
            const unsigned long parsed = std::strtoul(text, &end, 10);
            // A value of 100 or less would leave partSize() no room for payload, and logMessage()
            // divides by that size; 101 still gives 1. The upper limit keeps a part's length
            // within the uint16_t used for the raw write.
            if (end != text && parsed > PART_OVERHEAD && parsed <= 65535) value = parsed;
        }
        return value;
    }();
    return size;
}

// The serialised tender, without allocation for the usual small tenders.
struct TenderBytes {
    // m_Data may point into the object itself, so it must not be copied or moved. ByteSizeLong()
    // has to come first, as it caches the sizes that SerializeWithCachedSizesToArray() relies on.
    explicit TenderBytes(const NDltTender::DltTender& tender) {
        m_Size = tender.ByteSizeLong();
        if (m_Size <= sizeof(m_Small)) {
            tender.SerializeWithCachedSizesToArray(m_Small);
            m_Data = m_Small;
        } else {
            m_Large = tender.SerializeAsString();
            m_Data = reinterpret_cast<uint8_t*>(&m_Large[0]);
            m_Size = m_Large.size();
        }
    }
    uint8_t m_Small[64];
    std::string m_Large;
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

void writeTender(DltContextData& data, const NDltTender::DltTender& tender) {
    TenderBytes bytes(tender);
    dlt_user_log_write_uint32(&data, dltTenderTypeHash());
    dlt_user_log_write_raw(&data, bytes.m_Data, uint16_t(bytes.m_Size));
}

// The number is passed on unchanged, so the LEVEL_ constants have to match the library's own
// levels.
DltLogLevelType dltLevel(int level) { return static_cast<DltLogLevelType>(level); }

}  // namespace

DltLibraryLogger::DltLibraryLogger(const std::string& application,
                                   const std::string& description) {
    if (getOutputMask() & OUTPUT_ANNOUNCE) {
        // Checks the library against the headers this code was built with.
        dlt_check_library_version(_DLT_PACKAGE_MAJOR_VERSION, _DLT_PACKAGE_MINOR_VERSION);
        dlt_register_app(application.c_str(), description.c_str());
    }
}

DltLibraryLogger::~DltLibraryLogger() = default;

// A container size of 100 or less sets no limit of its own. With a container of 1000 and a library
// buffer of 2000, the result is min(900, 1900) = 900 payload bytes.
size_t DltLibraryLogger::partSize() {
    const size_t library = libraryBufferSize() - PART_OVERHEAD;
    const size_t container = Context::getLogContainerMaxSize();
    if (container <= PART_OVERHEAD) return library;
    return std::min(container - PART_OVERHEAD, library);
}

bool DltLibraryLogger::registerContext(const std::shared_ptr<Anchor>& anchor, int level,
                                       int traceStatus) {
    if (!anchor) return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (anchor->handlePointer() != nullptr) return true;
    const std::string id = anchor->id();
    // Anchors with the same id share one library context, so an id is not registered twice by this
    // logger.
    auto found = m_Contexts.find(id);
    if (found != m_Contexts.end()) {
        anchor->setHandle(found->second);
        return true;
    }
    auto context = std::make_shared<DltHandle>();
    m_Contexts.emplace(id, context);
    DltReturnValue result;
    // With external configuration the caller's level and trace status are not passed on, which
    // leaves both to the library.
    if (isExternalDltConfiguration()) {
        result = dlt_register_context(&context->m_Dlt, id.c_str(), anchor->name().c_str());
    } else {
        result = dlt_register_context_ll_ts(&context->m_Dlt, id.c_str(), anchor->name().c_str(),
                                            level, traceStatus);
    }
    context->m_Registered = result >= DLT_RETURN_OK;
    anchor->setHandle(context);
    return context->m_Registered;
}

// Looks at the anchor first, which needs no lock here. On a miss the handle is searched by id and
// kept in the anchor for the next line. A pointer found in the map stays valid because no method
// here removes entries from it.
DltLibraryLogger::DltHandle* DltLibraryLogger::contextOf(const std::shared_ptr<Anchor>& anchor) {
    if (!anchor) return nullptr;
    if (void* handle = anchor->handlePointer()) return static_cast<DltHandle*>(handle);
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Contexts.find(anchor->id());
    if (found == m_Contexts.end()) return nullptr;
    anchor->setHandle(found->second);
    return found->second.get();
}

bool DltLibraryLogger::contextMessage(const std::shared_ptr<Anchor>& anchor, uint16_t mask,
                                      const std::string& text, uint32_t,
                                      const NDltTender::DltTender& tender) {
    if (!anchor) return false;
    // Registered with the first translation, and only once even if several threads arrive
    // together.
    std::call_once(m_TranslationOnce, [this] {
        m_Translation = std::make_unique<DltHandle>();
        DltReturnValue result;
        if (isExternalDltConfiguration()) {
            result = dlt_register_context(&m_Translation->m_Dlt, "CTXT", "Context hash translation");
        } else {
            result = dlt_register_context_ll_ts(&m_Translation->m_Dlt, "CTXT",
                                                "Context hash translation", DLT_LOG_VERBOSE,
                                                DLT_TRACE_STATUS_ON);
        }
        m_Translation->m_Registered = result >= DLT_RETURN_OK;
    });
    DltContextData data;
    // Zero or less means that the library does not take the message; returning false tells the
    // caller that the translation has not gone out.
    if (dlt_user_log_write_start(&m_Translation->m_Dlt, &data, DLT_LOG_INFO) <= 0) return false;
    const std::string id = anchor->id();
    dlt_user_log_write_string(&data, anchor->name().c_str());
    dlt_user_log_write_string(&data, id.c_str());
    dlt_user_log_write_uint16(&data, mask);
    dlt_user_log_write_string(&data, text.c_str());
    writeTender(data, tender);
    dlt_user_log_write_finish(&data);
    return true;
}

bool DltLibraryLogger::logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                               const std::string& argumentText, int level, uint32_t,
                               const NDltTender::DltTender& tender) {
    DltHandle* context = contextOf(anchor);
    if (context == nullptr) return false;
    DltContextData data;
    if (dlt_user_log_write_start(&context->m_Dlt, &data, dltLevel(level)) <= 0) return false;
    dlt_user_log_write_string(&data, text.c_str());
    if (!argumentText.empty()) dlt_user_log_write_string(&data, argumentText.c_str());
    writeTender(data, tender);
    dlt_user_log_write_finish(&data);
    return true;
}

bool DltLibraryLogger::logMessage(const std::shared_ptr<Anchor>& anchor, int level,
                                  const google::protobuf::MessageLite& message,
                                  const NDltTender::DltTender& tender) {
    DltHandle* context = contextOf(anchor);
    if (context == nullptr) return false;
    const std::string typeName = message.GetTypeName();
    const uint32_t typeHash = qz::base::strings::hash(typeName, 0);
    std::string bytes;
    if (!message.SerializePartialToString(&bytes)) return false;
    // Compression comes before splitting, so the part count is based on the bytes that are really
    // sent.
    const bool compressed = compressMessage(bytes, 100);

    const size_t chunk = partSize();
    // Rounds up: 2000 bytes with a chunk of 900 give (2000 + 899) / 900 = 3 parts of 900, 900 and
    // 200 bytes. An empty message gives 0, but the loop body still runs once and sends a part
    // without payload.
    const size_t count = (bytes.size() + chunk - 1) / chunk;
    // The parts of a split message all carry this id, which ties them together; the time as seed
    // helps to tell messages of the same type apart.
    const uint32_t messageId =
        qz::base::strings::hash(typeName, uint32_t(qz::base::os::Timer::now()));
    // The tender belongs to the caller and is const, so the compression and segment fields go into
    // a copy.
    NDltTender::DltTender copy(tender);
    if (compressed) copy.set_compression(NDltTender::DltTender::ZLIB);

    size_t offset = 0;
    size_t part = 0;
    do {
        DltContextData data;
        if (dlt_user_log_write_start(&context->m_Dlt, &data, dltLevel(level)) <= 0) return false;
        dlt_user_log_write_int32(&data, PROTOBUF_MARKER);
        dlt_user_log_write_int32(&data, int32_t(typeHash));
        const size_t length = std::min(bytes.size() - offset, chunk);
        dlt_user_log_write_raw(&data, length > 0 ? &bytes[offset] : nullptr, uint16_t(length));
        // An unsplit message carries no segment fields, and its offset stays 0.
        if (count > 1) {
            copy.set_segments(uint32_t(count));
            copy.set_segment(uint32_t(part));
            copy.set_messageid(messageId);
            offset += chunk;
        }
        writeTender(data, copy);
        dlt_user_log_write_finish(&data);
    } while (++part < count);
    return true;
}

bool DltLibraryLogger::logBinary(const std::shared_ptr<Anchor>& anchor, uint32_t typeHash,
                                 const std::string&, int level, uint32_t timestamp,
                                 const NDltTender::DltTender& tender) {
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "DltLibraryLogger BinMessage not implemented: discard message hash=%u", typeHash);
    return logText(anchor, text, std::string(), level, timestamp, tender);
}

}  // namespace log
}  // namespace base
}  // namespace qz
