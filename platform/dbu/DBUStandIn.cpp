// The stand-in map-update library: records every call, answers configure and start with
// scripted results (default 0; configure refuses a vector that does not begin with "DBU"), and
// serves an update service with the listener protocol only: a listener added after a
// successful start learns through its queue that the service is available.

#include "dbu/DBU.h"
#include "platformcontrol/StandInHooks.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;
using DBUpdate = sdk::com::quellor::pellium::dbupdate::DBUpdate;

const char* const kObject = "DBULibrary";
const char* const kService = "dbupdate::DBUpdate";
// configure's answer to an argument vector it cannot read.
const int kBadArguments = 15;

class DBUpdateStandIn final : public DBUpdate {
public:
    bool addListener(IListener* listener) override {
        bool added = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (listener != nullptr && m_queues.count(listener) == 0) {
                m_queues[listener].push_back(true);
                added = true;
            }
        }
        hooks::record(kService, "addListener", {control::pointerText(listener)}, added ? "1" : "0");
        if (added) listener->onEventsPending(this);
        return added;
    }

    bool removeListener(IListener* listener) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool removed = m_queues.erase(listener) != 0;
        hooks::record(kService, "removeListener", {control::pointerText(listener)}, removed ? "1" : "0");
        return removed;
    }

    bool dispatchEvents(IListener* listener) override {
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_queues.find(listener);
            if (it == m_queues.end() || it->second.empty()) return false;
            it->second.pop_front();
            more = !it->second.empty();
        }
        // The one event so far: the service is available.
        listener->onAvailable(this);
        return more;
    }

private:
    std::mutex m_mutex;
    std::map<IListener*, std::deque<bool>> m_queues;
};

class DBULibraryStandIn final : public sdk::DBULibrary {
public:
    void release() override {
        hooks::record(kObject, "release", {});
        delete this;
    }

    void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) override {
        hooks::record(kObject, "setContextLogging", {control::pointerText(contextLogging.get())});
        m_contextLogging = contextLogging;
    }

    // Journal arguments: the vector's entries.
    int configure(int argc, const char* const* argv) override {
        std::vector<std::string> arguments;
        const bool readable = hooks::argumentList(argc, argv, arguments);
        const int fallback = readable && !arguments.empty() && arguments[0] == "DBU" ? 0 : kBadArguments;
        const int result = hooks::enter(Operation::DBU_CONFIGURE, arguments, fallback);
        m_configured = result == 0;
        return result;
    }

    int start() override {
        const int result = hooks::enter(Operation::DBU_START, {}, m_configured ? 0 : kBadArguments);
        m_started = result == 0;
        return result;
    }

    DBUpdate* getDBUpdate() override {
        DBUpdate* service = m_started ? &m_service : nullptr;
        hooks::record(kObject, "getDBUpdate", {}, control::pointerText(service));
        return service;
    }

    void stop() override {
        hooks::record(kObject, "stop", {});
        m_started = false;
    }

private:
    ~DBULibraryStandIn() = default;

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    bool m_configured = false;
    bool m_started = false;
    DBUpdateStandIn m_service;
};

}  // namespace
}  // namespace qz::platform

extern "C" qz::sdk::DBULibrary* qz_sdk_createDBU() {
    namespace hooks = qz::platform::control::hooks;
    try {
        qz::sdk::DBULibrary* library = new qz::platform::DBULibraryStandIn();
        hooks::record("DBULibrary", "qz_sdk_createDBU", {}, qz::platform::control::pointerText(library));
        return library;
    } catch (const std::exception& error) {
        hooks::record("DBULibrary", "qz_sdk_createDBU", {error.what()}, "null");
        return nullptr;
    }
}
