#pragma once

// The lifecycle provider for controller tests: the system state a test sets (Ready unless told),
// the clients registered, the operation states reported in order and the user profile. The
// calls a test watches more closely are virtual, as in the interface.

#include "lifecycle/ILifecycleProvider.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FakeLifecycle : public bl::mgr::ILifecycleProvider {
public:
    void registerLifecycleClient(bl::mgr::ILifecycleClient* client) override { clients.push_back(client); }
    void deregisterLifecycleClient(bl::mgr::ILifecycleClient* client) override {
        clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
    }
    void setClientOperationState(const std::string& name, const int32_t& state) override {
        reports.emplace_back(name, state);
    }
    int32_t getSystemState() const override { return systemState; }
    void triggerStop() override {}
    void restartSystem() override {}
    void setDataBaseStatus(int32_t) override {}
    void setUserProfile(int32_t userProfile) override { profile = userProfile; }
    std::string formatDistance(const double&) const override { return std::string(); }
    int32_t getUserProfile() const override { return profile; }

    // Read on the controller's agent while a test thread may set it.
    std::atomic<int32_t> systemState{3};
    std::vector<bl::mgr::ILifecycleClient*> clients;
    std::vector<std::pair<std::string, int32_t>> reports;
    int32_t profile = 0;
};
