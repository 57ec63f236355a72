#pragma once

// The jobs the deployment posts to agents, and its cache of compiled role patterns.

#include "deploy/Deploy.h"

#include "application/Common.h"
#include "log/Context.h"

#include <boost/regex.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace app {
namespace deploy {

// Each role pattern is compiled once per deployment, however often wiring compares with it. A
// pattern that does not compile is remembered as such (null).
struct Deploy::RegexCache {
    std::map<std::string, std::shared_ptr<const boost::regex>> m_Compiled;

    // The compiled pattern; throws boost::regex_error for one that does not compile.
    const boost::regex& get(const std::string& pattern);
};

namespace detail {

// Holds its agent for the given time before the jobs queued behind it.
struct StartupDelay {
    base::log::ContextStandard m_Log;
    std::string m_Agent;
    unsigned m_Milliseconds;
    void operator()(bool run) const;
};

// The manager's start, then its booted flag.
struct CallStart {
    manager::Common* m_Manager;
    base::log::ContextStandard m_Log;
    std::string m_Name;
    void operator()(bool run) const;
};

// The manager's finish, then its finished flag.
struct CallFinish {
    manager::Common* m_Manager;
    base::log::ContextStandard m_Log;
    std::string m_Name;
    void operator()(bool run) const;
};

// The deployment record, written from a copy of the instance list.
struct LogDeploy {
    const Deploy* m_Deploy;
    bool m_Result;
    std::vector<DeployInfo> m_Records;
    std::string m_FileName;
    void operator()(bool run) const;
};

}  // namespace detail
}  // namespace deploy
}  // namespace app
}  // namespace qz
