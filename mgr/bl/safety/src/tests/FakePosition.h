#pragma once

// The position controller as the safety handlers read it: the demo drive's state (its clients
// told of each change), the last position status's speed and the road attributes, announced
// to the observers as the position controller announces them.

#include "pos/IBLPositionController.h"
#include "pos/IBLPositionProvider.h"

#include <cstdint>
#include <set>
#include <string>

namespace safetytest {

class FakePosition : public bl::mgr::pos::IBLPositionProvider,
                     public bl::mgr::pos::IBLPositionController {
public:
    // The controller.
    void registerPositionCtrlClient(bl::mgr::pos::IPositionCtrlClient* client) override {
        clients.insert(client);
    }
    void deregisterPositionCtrlClient(bl::mgr::pos::IPositionCtrlClient* client) override {
        clients.erase(client);
    }
    bool isDemoDriveActive() const override { return demo; }
    PosStatus getPosStatus() const override { return status; }
    bool isDemoStopped() const override { return false; }
    void setDemoStopped(bool) override {}
    void setVelocity(std::int32_t) override {}
    const bl::mgr::pos::GpsDateTime& getGpsDateTime() const override { return dateTime; }

    // The provider.
    const bl::mgr::pos::TimeZoneInfo& getTimeZoneInfo() const override { return zone; }
    void getCurrentSubcountry(std::string& name, std::string& code) const override {
        name.clear();
        code.clear();
    }
    bl::mgr::pos::RoadAttributes getRoadAttributes() const override { return road; }
    void setSensorMountingAngles(float, float, float) override {}
    std::string getMountingAnglesText() const override { return std::string(); }

    void setDemo(bool active) {
        demo = active;
        for (auto* client : clients) client->onDemoStateChanged();
    }
    void setSpeed(float speed) { status.m_Speed = speed; }
    // The road class and the further attribute, announced.
    void setRoad(std::uint32_t roadClass, std::uint32_t attribute) {
        road.words[0] = roadClass;
        road.words[1] = attribute;
        notifyObservers(bl::mgr::pos::POSITION_PROPERTY_ROAD_ATTRIBUTES);
    }

    std::set<bl::mgr::pos::IPositionCtrlClient*> clients;
    bool demo = false;
    PosStatus status;
    bl::mgr::pos::RoadAttributes road;
    bl::mgr::pos::TimeZoneInfo zone;
    bl::mgr::pos::GpsDateTime dateTime;
};

}  // namespace safetytest
