// The stand-in's where-am-I address: on subscription, the place in Ulm with the Central European
// time zone, daylight saving as the system's own zone data for Berlin has it right now.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace location = qz::sdk::com::quellor::pellium::location;
using location::Location;

class AddressRecorder : public Location::IListener {
public:
    void onWhereAmIAddress(const std::vector<location::WhereAmIElement>& address) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& element : address) m_values[element.key] = element.value;
        m_received = true;
        m_changed.notify_all();
    }
    void onEventsPending(Location* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    std::map<std::uint16_t, location::WhereAmIValue> wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_received; });
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_received = false;
    std::map<std::uint16_t, location::WhereAmIValue> m_values;
};

bool berlinSummerTimeNow() {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    return local.tm_isdst > 0;
}

TEST(LocationStandIn, WhereAmIIsUlmInCentralEuropeanTime) {
    // Before any thread of the client runs: the zone is switched through the environment.
    const bool summer = berlinSummerTimeNow();
    control::reset();
    control::setAvailability<Location>(control::Availability::AVAILABLE);
    qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
    const char* arguments[] = {"qz_pellium_client"};
    client->start(1, arguments);
    Location* service = client->getLocation();
    AddressRecorder recorder;
    ASSERT_TRUE(service->addListener(&recorder));
    service->subscribeWhereAmIAddress();
    auto address = recorder.wait();
    service->unsubscribeWhereAmIAddress();
    service->removeListener(&recorder);
    client->release();
    control::reset();

    EXPECT_EQ(location::WhereAmIValue(std::string("Ulm")), address[168]);
    EXPECT_EQ(location::WhereAmIValue(std::string("DE-BW")), address[1009]);
    EXPECT_EQ(location::WhereAmIValue(48.3985), address[160]);
    EXPECT_EQ(location::WhereAmIValue(int32_t{60}), address[17]);
    EXPECT_EQ(location::WhereAmIValue(int32_t{60}), address[18]);
    EXPECT_EQ(location::WhereAmIValue(int32_t{summer ? 1 : 0}), address[19]);
}

}  // namespace
