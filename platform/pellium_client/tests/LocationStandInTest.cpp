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
#include <variant>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace location = qz::sdk::com::quellor::pellium::location;
using location::Location;

// Gathers the where-am-I elements by key and lets the test thread wait for the first report. The
// mutex guards the map and the flag, because the report may be delivered on another thread than
// the one in wait().
class AddressRecorder : public Location::IListener {
public:
    void onWhereAmIAddress(const std::vector<location::WhereAmIElement>& address) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A later report overwrites the keys it carries and leaves the others as they were, so the
        // map is the sum of the reports so far.
        for (const auto& element : address) m_values[element.key] = element.value;
        // Set even when the address holds no element: wait() ends on the first report, whatever is
        // in it.
        m_received = true;
        m_changed.notify_all();
    }
    void onEventsPending(Location* service) override {
        // Pulls until dispatchEvents returns false, so one notice empties the queue. m_mutex is
        // not held here, because the callback locks it itself.
        while (service->dispatchEvents(this)) {
        }
    }
    std::map<std::uint16_t, location::WhereAmIValue> wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before the first sleep too, so a report that came before wait()
        // is not missed. After 20 seconds without one, the map goes back empty and the value
        // checks show it.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_received; });
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_received = false;
    std::map<std::uint16_t, location::WhereAmIValue> m_values;
};

// Lets the C library decide by switching the whole process to Berlin for one conversion and then
// putting the old zone back.
bool berlinSummerTimeNow() {
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text that previous points to. After that,
    // previous is only compared with null, to tell a TZ that was set from one that was not.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "Europe/Berlin", 1);
    // localtime_r need not read TZ again by itself, so tzset has to follow each change, including
    // the restoring one below.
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
    // tm_isdst is positive in summer time, zero outside it and negative when unknown; unknown
    // counts as not summer.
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
    // Registered before the subscription, so that the first report already has a listener.
    ASSERT_TRUE(service->addListener(&recorder));
    service->subscribeWhereAmIAddress();
    auto address = recorder.wait();
    service->unsubscribeWhereAmIAddress();
    // The recorder lives on this stack frame and service is reached through the client, so the
    // listener goes before release().
    service->removeListener(&recorder);
    client->release();
    control::reset();

    EXPECT_EQ(location::WhereAmIValue(std::string("Ulm")), address[168]);
    EXPECT_EQ(location::WhereAmIValue(std::string("DE-BW")), address[1009]);
    EXPECT_EQ(location::WhereAmIValue(48.3985), address[160]);
    EXPECT_EQ(location::WhereAmIValue(int32_t{60}), address[17]);
    EXPECT_EQ(location::WhereAmIValue(int32_t{60}), address[18]);
    // The explicit int32_t picks the variant's alternative, which must match as well as the value:
    // 1 on a July day, 0 in January.
    EXPECT_EQ(location::WhereAmIValue(int32_t{summer ? 1 : 0}), address[19]);
}

// Keeps the answers by request id, so the test does not depend on the order in which they arrive.
class ResolveRecorder : public Location::IListener {
public:
    void onResolveLocationId(uint32_t requestId, int32_t, const location::ResolvedLocation& answer) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second answer to the same request replaces the first and does not bring wait() nearer
        // to its count.
        m_answers[requestId] = answer;
        m_changed.notify_all();
    }
    void onEventsPending(Location* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    std::map<uint32_t, location::ResolvedLocation> wait(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts distinct request ids. On a time-out the answers so far are returned, and the
        // caller finds the missing one by its id.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_answers.size() >= count; });
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint32_t, location::ResolvedLocation> m_answers;
};

TEST(LocationStandIn, MotorwayFacilitiesAreResolvedWithWhereTheyAreAndNamedAttributes) {
    control::reset();
    control::setAvailability<Location>(control::Availability::AVAILABLE);
    qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
    const char* arguments[] = {"qz_pellium_client"};
    client->start(1, arguments);
    Location* service = client->getLocation();
    ResolveRecorder recorder;
    ASSERT_TRUE(service->addListener(&recorder));
    struct Case {
        std::string id;
        std::string name;
        double latitude;
        double longitude;
    };
    // The interchange and the toll plaza before its exit, as the road book names them.
    const std::vector<Case> cases{{"Dasing", "Dasing", 48.2338, 11.0049},
                                  {"Toll Dasing", "Dasing toll plaza", 48.2338, 11.0049}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The id travels as its plain bytes. Request ids are the index plus one, here 1 for
        // "Dasing" and 2 for "Toll Dasing", and the checks below look answers up by the same sum.
        service->resolveLocationId(std::vector<uint8_t>(cases[i].id.begin(), cases[i].id.end()),
                                   static_cast<uint32_t>(i + 1));
    }
    const auto answers = recorder.wait(cases.size());
    service->removeListener(&recorder);
    client->release();
    control::reset();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        const auto found = answers.find(static_cast<uint32_t>(i + 1));
        ASSERT_NE(found, answers.end());
        // get_if gives null when the answer holds another kind of location, so the pointer is
        // asserted before it is read.
        const auto* poi = std::get_if<location::PoiItemEx>(&found->second);
        ASSERT_NE(poi, nullptr);
        EXPECT_EQ(poi->name, cases[i].name);
        EXPECT_DOUBLE_EQ(poi->latitude, cases[i].latitude);
        EXPECT_DOUBLE_EQ(poi->longitude, cases[i].longitude);
        for (const location::PoiAttribute& attribute : poi->attributes) EXPECT_FALSE(attribute.name.empty());
    }
}

}  // namespace
