#pragma once

// The map-update library: qz_sdk_createDBU creates it; the BL hands it its logging, configures
// it with an argument vector ("DBU" followed by the configured arguments), starts it and takes
// its update service once. configure and start answer 0 on success. The update service is
// there (not null) only after a successful start; it lives until release.
// Expected order: setContextLogging, configure, start, getDBUpdate; at the end stop, release.

#include "pellium/Types.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk::com::quellor::pellium::dbupdate {

// The engine's progress phases (the Progress attribute's status).
enum ProgressStatus : int32_t {
    STATUS_IDLE = 0,
    STATUS_DOWNLOADING = 1,
    STATUS_INSTALLING = 2,
    STATUS_CANCELED = 3,
    STATUS_ERROR = 4,
    STATUS_DOWNLOAD_FINISHED = 8,
    // An AvailableUpdates value that describes a package.
    STATUS_PACKAGE_AVAILABLE = 9,
    STATUS_INSTALL_FINISHED = 12,
};

// What an AvailableUpdates value offers.
enum UpdateKind : int32_t {
    UPDATE_KIND_NONE = 0,
    UPDATE_KIND_FULL = 1,
    UPDATE_KIND_INCREMENTAL = 2,
    UPDATE_KIND_PARTIAL = 3,
};

struct Version {
    int32_t versionNumber = 0;
    std::string description;
    std::string dateTime;
    uint64_t downloadSize = 0;
    // What the installed version occupies.
    uint64_t storedSize = 0;
};

// A region as the download request names it.
struct RegionKey {
    int32_t regionNumber = 0;
    std::string regionName;
    uint32_t regionId = 0;
};

struct Region {
    int32_t regionNumber = 0;
    std::string regionName;
    std::vector<Version> versions;
};

// One map product; regionTable and regions correspond by position.
struct Product {
    // In the order the download request wants them.
    uint32_t productNumbers[4] = {0, 0, 0, 0};
    std::string productName;
    // Bit 0: the database in use.
    uint32_t flags = 0;
    std::string versionText;
    std::vector<RegionKey> regionTable;
    std::vector<Region> regions;
};

// A package replacing the whole database.
struct FullUpdate {
    std::vector<Product> products;
    std::string version;
    std::string productName;
    std::string dateTime;
    uint64_t size = 0;
    uint32_t estimatedTime = 0;
};

struct AvailableUpdates {
    uint32_t requestNumber = 0;
    int32_t status = STATUS_IDLE;
    std::vector<Product> products;
    FullUpdate fullUpdate;
    int32_t updateKind = UPDATE_KIND_NONE;
};

struct Progress {
    uint32_t requestNumber = 0;
    int32_t status = STATUS_IDLE;
    uint32_t percent = 0;
    uint32_t seconds = 0;
    std::string text;
};

struct MetaInfo {
    std::string first;
    std::string second;
    std::string third;
};

// The engine's map-update service. Requests return at once; their answers, and the values of
// the two attributes, are queued for every listener and pulled with dispatchEvents. Attribute
// values reach every listener while at least one listener holds a subscription to them.
class DBUpdate {
public:
    class IListener {
    public:
        virtual void onSetUpdateSource(Ticket ticket) {}
        virtual void onSetUpdateSourceError(Ticket ticket) {}
        virtual void onSetUpdateSourceNotProcessed(Ticket ticket) {}
        virtual void onSetUpdatePackageMetaData(Ticket ticket) {}
        virtual void onSetUpdatePackageMetaDataError(Ticket ticket) {}
        virtual void onSetUpdatePackageMetaDataNotProcessed(Ticket ticket) {}
        virtual void onDownloadUpdate(Ticket ticket) {}
        virtual void onDownloadUpdateError(Ticket ticket) {}
        virtual void onDownloadUpdateNotProcessed(Ticket ticket) {}
        virtual void onInstallUpdate(Ticket ticket) {}
        virtual void onInstallUpdateError(Ticket ticket) {}
        virtual void onInstallUpdateNotProcessed(Ticket ticket) {}
        virtual void onPrepareUpdate(Ticket ticket) {}
        virtual void onPrepareUpdateError(Ticket ticket) {}
        virtual void onPrepareUpdateNotProcessed(Ticket ticket) {}
        virtual void onApplyUpdate(Ticket ticket) {}
        virtual void onApplyUpdateError(Ticket ticket) {}
        virtual void onApplyUpdateNotProcessed(Ticket ticket) {}
        // The path of the file written.
        virtual void onExportMetaInfo(Ticket ticket, const std::string& path) {}
        virtual void onExportMetaInfoError(Ticket ticket) {}
        virtual void onExportMetaInfoNotProcessed(Ticket ticket) {}
        // Attribute values; the ...Error callbacks tell that the subscription ended.
        virtual void onAvailableUpdates(const AvailableUpdates& value) {}
        virtual void onAvailableUpdatesError() {}
        virtual void onProgress(const Progress& value) {}
        virtual void onProgressError() {}

        virtual void onAvailable(DBUpdate* service) {}
        virtual void onUnavailable(DBUpdate* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(DBUpdate* service) = 0;

    protected:
        ~IListener() = default;
    };

    // False for null or a listener already added; the listener learns the availability
    // through its queue.
    virtual bool addListener(IListener* listener) = 0;
    // False when the listener was not added; its undelivered events are dropped. Returns only
    // when no other thread is inside a call to the listener.
    virtual bool removeListener(IListener* listener) = 0;
    // Delivers one waiting event on the calling thread; true while more wait.
    virtual bool dispatchEvents(IListener* listener) = 0;

    // A folder (path), or an online source (url with its credentials).
    virtual RequestId SetUpdateSource(const std::string& path, const std::string& second,
                                      const std::string& url, const std::string& userName,
                                      const std::string& password, const std::string& key,
                                      Ticket ticket) = 0;
    // Pairs of {file name, file content}.
    virtual RequestId SetUpdatePackageMetaData(
        const std::vector<std::pair<std::string, std::string>>& files, const std::string& text,
        Ticket ticket) = 0;
    // Answered by an AvailableUpdates value carrying requestNumber.
    virtual RequestId RequestAvailableUpdates(uint32_t requestNumber,
                                              const std::vector<uint32_t>& list, Ticket ticket) = 0;
    // Product numbers and region as the AvailableUpdates value named them; all 0 for a full
    // update. An incremental region is installed after its download without a further request.
    virtual RequestId DownloadUpdate(uint32_t product0, uint32_t product1, uint32_t product2,
                                     uint32_t product3, uint32_t regionId,
                                     const std::vector<int32_t>& regionNumbers,
                                     uint32_t requestNumber, Ticket ticket) = 0;
    virtual RequestId InstallUpdate(uint32_t product0, uint32_t product1, uint32_t product2,
                                    uint32_t product3, uint32_t regionId,
                                    const std::vector<int32_t>& regionNumbers,
                                    uint32_t requestNumber, Ticket ticket) = 0;
    virtual RequestId CancelRequest(uint32_t requestNumber, uint32_t reserved) = 0;
    // Makes the installed regions the database in use.
    virtual RequestId ApplyUpdate(uint32_t requestNumber, Ticket ticket) = 0;
    virtual RequestId SetMetaInfo(const MetaInfo& metaInfo, Ticket ticket) = 0;
    virtual RequestId ExportMetaInfo(const std::string& publicKey, const std::string& path,
                                     Ticket ticket) = 0;

    // False when the listener is not added or already holds that subscription.
    virtual bool subscribeAvailableUpdates(IListener* listener) = 0;
    virtual bool unsubscribeAvailableUpdates(IListener* listener) = 0;
    virtual bool subscribeProgress(IListener* listener) = 0;
    virtual bool unsubscribeProgress(IListener* listener) = 0;

protected:
    ~DBUpdate() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::dbupdate

namespace qz::sdk {

class DBULibrary {
public:
    virtual void release() = 0;
    virtual void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) = 0;
    virtual int configure(int argc, const char* const* argv) = 0;
    virtual int start() = 0;
    virtual com::quellor::pellium::dbupdate::DBUpdate* getDBUpdate() = 0;
    virtual void stop() = 0;

protected:
    ~DBULibrary() = default;
};

}  // namespace qz::sdk

extern "C" qz::sdk::DBULibrary* qz_sdk_createDBU();
