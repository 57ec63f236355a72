#pragma once

// The map-update library: qz_sdk_createDBU creates it; the BL hands it its logging, configures
// it with an argument vector ("DBU" followed by the configured arguments), starts it and takes
// its update service once. configure and start answer 0 on success. The update service is
// there (not null) only after a successful start; it lives until release.
// Expected order: setContextLogging, configure, start, getDBUpdate; at the end stop, release.

#include "pellium/BasicService.h"

#include <boost/shared_ptr.hpp>

namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk::com::quellor::pellium::dbupdate {

// The engine's map-update service. Its requests join the header as the BL comes to use them.
class DBUpdate : public BasicService<DBUpdate> {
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
