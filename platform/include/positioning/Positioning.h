#pragma once

// The vehicle positioning client, started beside the engine with its own argument list. The
// positioning library creates it (qz_sdk_createPositioning) and destroys it in release.

#include <boost/shared_ptr.hpp>

namespace qz::base::log {
class IContextLogging;
}  // namespace qz::base::log

namespace qz::sdk::com::quellor::pellium::common {
class Persistence;
}  // namespace qz::sdk::com::quellor::pellium::common

namespace qz::sdk {

class Positioning {
public:
    virtual void release() = 0;
    // The client logs through it and keeps its own copy.
    virtual void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) = 0;
    // 0 when accepted. The arguments are copied.
    virtual int start(int argc, const char** argv) = 0;
    // 0 when running; only after an accepted start.
    virtual int activate() = 0;
    virtual void stop() = 0;
    // The BL's persistence client for the positioning data; the object stays the BL's.
    virtual bool setPersistence(com::quellor::pellium::common::Persistence* persistence) = 0;

protected:
    ~Positioning() = default;
};

}  // namespace qz::sdk

// A new positioning client, or null when positioning is not available. Exported unmangled with
// symbol version QZ_POS_SH_1.0.
extern "C" qz::sdk::Positioning* qz_sdk_createPositioning();
