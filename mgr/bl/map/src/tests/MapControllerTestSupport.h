#pragma once

// The map controller's test fixture: the controller against the stand-in engine's map viewer,
// on the main manager's agent as the main manager runs it, with manual timers, the calls'
// answers by record and the engine requests by operation.

#include "map/BLMapController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "map/BLMapAvoidAreas.h"
#include "map/BLMapCommandBroker.h"
#include "map/BLMapTouchInput.h"
#include "map/BLMapTracking.h"
#include "map/BLRenderWindow.h"
#include "map/MapSettingsRecords.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mw/NullNavMiddleware.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "lifecycle/FakeConfiguration.h"
#include "lifecycle/FakeLifecycle.h"
#include "qztest/LogCapture.h"
#include "qztest/PlacingWindowManager.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Agents.h"
#include "window/WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace maptest {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace MapInfos = navigation::MapInfos;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::map::BLMapCommandBroker;
using bl::mgr::map::BLMapController;
using bl::mgr::map::BLMapTracking;
using Map = navigation::Map;
using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
using ViewId = MapInfos::MapViewId;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr int RESULT = 1;
constexpr int ERROR = 2;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

// The answers of the calls, by record.
inline std::map<const void*, int>& answers() {
    static std::map<const void*, int> map;
    return map;
}
template <class Record>
void recordAnswer(Record& record) {
    answers()[&record] = record.m_Status;
}

// A timer manager whose timers fire when the test says.
class ManualTimers : public TimerMgr {
public:
    void signIn(Registration<TimerRecord> registration) override { m_held.push_back(registration); }
    void signOut(TimerRecord* record) override {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->get() == record) {
                Registration<TimerRecord> r = *it;
                m_held.erase(it);
                r.close();
                return;
            }
        }
    }
    // Every running timer expires once.
    void fire() {
        const std::vector<Registration<TimerRecord>> held = m_held;
        for (const auto& r : held)
            if (r.get()) r.get()->push(qz::iface::mgr::system::timer::TimerStatus());
    }
    std::size_t running() const { return m_held.size(); }
    // The periods of the running timers in microseconds.
    std::vector<std::int64_t> periods() const {
        std::vector<std::int64_t> list;
        for (const auto& r : m_held)
            if (r.get()) list.push_back(r.get()->m_Argument.m_Period);
        return list;
    }

private:
    std::vector<Registration<TimerRecord>> m_held;
};

// Requests up to this journal entry are no longer looked at.
inline std::uint64_t& since() {
    static std::uint64_t sequence = 0;
    return sequence;
}
inline void forgetRequests() {
    const std::vector<control::Call> all = control::calls();
    since() = all.empty() ? 0 : all.back().sequence;
}

// The recorded engine requests of one operation, as their argument lists.
inline std::vector<std::vector<std::string>> requests(const char* operation) {
    std::vector<std::vector<std::string>> list;
    for (const control::Call& c : control::calls("mapviewer::MapViewerControl"))
        if (c.operation == operation && c.sequence > since()) list.push_back(c.arguments);
    return list;
}

// The start-up's factory, one of whose engine services a test can take away.
class TestInterfaceFactory : public CInterfaceFactory {
public:
    pellium::streetview::StreetView* getStreetView() override {
        return m_withoutStreetView ? nullptr : CInterfaceFactory::getStreetView();
    }
    bool m_withoutStreetView = false;
};

class MapControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        since() = 0;
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        m_windows = qz_sdk_createWindowManager(nullptr);
        control::setAvailability<pellium::mapviewer::MapViewerControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::mapviewer::Session>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::streetview::StreetView>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::poi::POISearch>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidanceviewer::GuidanceViewer>(control::Availability::AVAILABLE);
        BLMapCommandBroker::resetElementIds();
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        CInterfaceFactory::setWindowManager(
            CInterfaceFactory::Handle<qz::sdk::WindowManager>(m_windows, nullptr));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
    }

    void create() {
        onMain([this] {
            m_controller.reset(new BLMapController(qz::core::ResourcesBinder(&m_model, m_main),
                                                   &m_factory, m_lifecycle.get()));
            if (m_withoutTimerMgr) return;
            m_controller->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
        });
    }

    // The controller with its views brought up to their first frame.
    void bringUp(bool expectViews = true) {
        if (!m_controller) create();
        onMain([this] { m_controller->onStart(); });
        if (!expectViews) return;
        ASSERT_TRUE(waitOnMain([this] {
            return main().viewerState() == 2 && three().viewerState() == 3 &&
                   main().scaleId() == 3;
        }));
    }

    // A fresh controller brought up with only this configuration, read on its agent.
    void restartWith(const std::string& configuration) {
        if (m_controller) {
            onMain([this] { m_controller->onStop(0); });
            onMain([this] { m_controller.reset(); });
        }
        onMain([&] {
            qz::base::config::Configuration::clear();
            if (!configuration.empty()) qz::base::config::Configuration::loadString(configuration);
        });
        bringUp();
    }

    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->onStop(0); });
        m_agents.stop();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        CInterfaceFactory::setWindowManager({});
        if (m_client != nullptr) m_client->release();
        if (m_windows != nullptr) m_windows->release();
        control::reset();
        answers().clear();
    }

    BLMapCommandBroker& main() {
        return static_cast<BLMapCommandBroker&>(*m_controller->broker(ViewId::PRIMARY));
    }
    BLMapCommandBroker& three() {
        return static_cast<BLMapCommandBroker&>(*m_controller->broker(ViewId::THREE));
    }

    // Where the controller finds the vehicle: m_vehicle, read at every request, so a test moves
    // the vehicle by changing it (the fixture outlives the controller's last request).
    struct VehiclePlace {
        double latitude;
        double longitude;
        double heading;
    };
    VehiclePlace m_vehicle{};
    void followVehicle(const VehiclePlace& place) {
        m_vehicle = place;
        onMain([this] {
            m_controller->setVehicleSource([this](double& latitude, double& longitude,
                                                  double& heading) {
                latitude = m_vehicle.latitude;
                longitude = m_vehicle.longitude;
                heading = m_vehicle.heading;
                return true;
            });
        });
    }

    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }

    bool waitOnMain(std::function<bool()> condition) { return qztest::waitOnAgent(m_main, condition); }

    // Issues the call on the main agent; its record lives as long as the test.
    template <class Record>
    Record* issue(void (Map::*slot)(Map::Call<Record>), std::function<void(Record&)> fill = {}) {
        auto record = std::make_shared<Record>();
        m_records.push_back(record);
        record->m_Routine = &recordAnswer<Record>;
        if (fill) fill(*record);
        onMain([&] { (static_cast<Map&>(*m_controller).*slot)(Map::Call<Record>(record.get())); });
        return record.get();
    }

    // The call's answer once it came, -1 when none came in time.
    int answer(const void* record) {
        int status = -1;
        waitOnMain([&] {
            const auto it = answers().find(record);
            if (it == answers().end()) return false;
            status = it->second;
            return true;
        });
        return status;
    }

    template <class Record>
    int call(void (Map::*slot)(Map::Call<Record>), std::function<void(Record&)> fill = {}) {
        return answer(issue(slot, fill));
    }

    // ConfigureTouch of the main view with the touch actions given.
    int configureMainTouch(const MapInfos::TouchActions& touchActions) {
        return call<Map::ConfigureTouchRecord>(&Map::ConfigureTouch, [&](auto& r) {
            r.m_Argument.mapViewId = ViewId::PRIMARY;
            r.m_Argument.touchActions = touchActions;
        });
    }

    // SetMapCameraAndViewModes listing only the main view, in the mode given.
    int showMain(MapInfos::MapCameraMode mode) {
        return call<Map::SetMapCameraAndViewModesRecord>(&Map::SetMapCameraAndViewModes, [mode](auto& r) {
            MapInfos::ViewModeConfiguration entry;
            entry.mapViewId = ViewId::PRIMARY;
            entry.mapCameraMode = mode;
            entry.viewDimensions = {0, 0, 800, 480};
            entry.activeAreaDimensions = {0, 0, 800, 480};
            r.m_Argument.viewModeConfiguration.push_back(entry);
        });
    }

    // The main view behind the car, heading up: its moves first ask where the screen centre is.
    void showMainHeadingUpBehindTheCar() {
        ASSERT_EQ(showMain(MapInfos::MapCameraMode::CARSOR), RESULT);
        ASSERT_EQ(call<Map::SetMapRepresentationRecord>(&Map::SetMapRepresentation, [](auto& r) {
                      r.m_Argument.mapRepresentation.mapOrientation = MapInfos::MapOrientation::HEAD_UP;
                      r.m_Argument.mapRepresentation.mapPitch = MapInfos::MapPitch::_2D;
                  }),
                  RESULT);
    }

    template <class Record, class Attr>
    void signIn(void (Map::*slot)(Map::Registration<Record>), Probe<Record>& probe) {
        onMain([&] { (static_cast<Map&>(*m_controller).*slot)(probe.registration()); });
    }

    // The values of the probe pushed by one view.
    template <class Record>
    std::vector<typename Record::status_type> valuesOf(Probe<Record>& probe, ViewId view) {
        std::vector<typename Record::status_type> list;
        onMain([&] {
            for (const auto& v : probe.values())
                if (v.mapViewId == view) list.push_back(v);
        });
        return list;
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    TestInterfaceFactory m_factory;
    ManualTimers m_timers;
    // The lifecycle provider create() hands the controller, none unless a test makes one first;
    // it outlives the controller.
    std::unique_ptr<FakeLifecycle> m_lifecycle;
    // Set before create(): the controller gets no timer manager.
    bool m_withoutTimerMgr = false;
    qz::sdk::PelliumClient* m_client = nullptr;
    qz::sdk::WindowManager* m_windows = nullptr;
    std::vector<std::shared_ptr<void>> m_records;
    std::unique_ptr<BLMapController> m_controller;
};


// The number of values one view pushed; for conditions that already run on the agent.
template <class Record>
std::size_t countOf(qztest::AttributeProbe<Record>& probe, ViewId view) {
    std::size_t n = 0;
    for (const auto& v : probe.values())
        if (v.mapViewId == view) ++n;
    return n;
}

// The engine requests of the view that moved it, "Operation arg arg ..." without the handles
// and the ticket.
inline std::vector<std::string> moves(BLMapCommandBroker& view, std::vector<std::string> operations) {
    std::vector<std::string> list;
    const std::string instance = std::to_string(view.instanceHandle());
    for (const control::Call& c : control::calls("mapviewer::MapViewerControl")) {
        if (std::find(operations.begin(), operations.end(), c.operation) == operations.end()) continue;
        if (c.sequence <= since() || c.arguments.size() < 3 || c.arguments[1] != instance) continue;
        std::string line = c.operation;
        for (std::size_t i = 2; i + 1 < c.arguments.size(); ++i) line += " " + c.arguments[i];
        list.push_back(line);
    }
    return list;
}

// The engine requests of one operation on a view, without the two handles and the ticket.
inline std::vector<std::vector<std::string>> mainViewRequests(const char* operation,
                                                       const BLMapCommandBroker& view) {
    std::vector<std::vector<std::string>> list;
    for (const auto& args : requests(operation)) {
        if (args.size() < 2 || args[1] != std::to_string(view.instanceHandle())) continue;
        list.emplace_back(args.begin() + 2, args.end() - 1);
    }
    return list;
}

}  // namespace maptest
