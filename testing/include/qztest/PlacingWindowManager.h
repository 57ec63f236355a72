#pragma once

// A window manager for tests: placeWindow answers a fixed result and records each window with
// its position ("main@10,-20"); everything else succeeds. Needs the platform headers.

#include "window/WindowManager.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

class PlacingWindowManager : public qz::sdk::WindowManager {
public:
    explicit PlacingWindowManager(int result = 0) : m_result(result) {}
    void release() override {}
    void setContextLogging(const boost::shared_ptr<qz::base::log::IContextLogging>&) override {}
    void setConfiguration(const boost::shared_ptr<qz::base::config::IConfiguration>&) override {}
    int initialize() override { return 0; }
    void stop() override {}
    int placeWindow(const std::string& name, const std::pair<int, int>& position,
                    uint64_t) override {
        placed.push_back(name + "@" + std::to_string(position.first) + "," +
                         std::to_string(position.second));
        return m_result;
    }
    int setWindowSize(const std::string&, uint16_t, uint16_t, uint32_t, uint32_t) override {
        return 0;
    }
    void setTouchListener(qz::sdk::ITouchListener* listener) override { touchListener = listener; }
    qz::sdk::ITouchListener* touchListener = nullptr;
    std::vector<std::string> placed;

private:
    int m_result;
};

}  // namespace qztest
