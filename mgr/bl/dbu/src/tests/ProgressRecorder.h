#pragma once

// For the executors' tests: a consumer that keeps every progress report it is given.

#include "dbu/DBUTypes.h"

#include <vector>

namespace dbutest {

struct Recorder : bl::mgr::dbu::IDBUpdateConsumer {
    void onUpdateProgress(bl::mgr::dbu::UpdateProgress p) override { reports.push_back(p); }
    std::vector<bl::mgr::dbu::UpdateProgress> reports;
};

}  // namespace dbutest
