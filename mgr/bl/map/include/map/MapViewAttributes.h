#pragma once

// The Map attributes a map view publishes: per attribute the view's current value and the
// registrations signed in at this view, in sign-in order. A subscriber signed in at several
// views hears each of them; its sign-out ends the subscription once, at the first view that
// held it, and only removes it from the others.

#include "idl/mgr/navigation/Map.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <vector>

namespace bl {
namespace mgr {
namespace map {

template <class Record>
class ViewAttribute {
public:
    using Status = typename Record::status_type;
    using Registration = ::qz::comm::InterfaceBase::Registration<Record>;

    // Appends the registration and hands it the current value at once.
    void signIn(const Registration& registration) {
        Record* record = registration.get();
        if (record == nullptr) return;
        m_registrations.push_back(registration);
        record->push(m_value);
    }

    // Removes the first entry of the record, closing the subscription when `close`; false
    // when it was not signed in here.
    bool signOut(Record* record, bool close) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [record](const Registration& r) { return r.get() == record; });
        if (it == m_registrations.end()) return false;
        Registration registration = *it;
        m_registrations.erase(it);
        if (close) registration.close();
        return true;
    }

    // Stores the value; with notify, hands it to every registration.
    void setValue(const Status& value, bool notify = true) {
        m_value = value;
        if (notify) notifyAll();
    }
    void notifyAll() {
        for (const Registration& registration : m_registrations)
            if (Record* record = registration.get()) record->push(m_value);
    }

    const Status& value() const { return m_value; }
    std::size_t size() const { return m_registrations.size(); }

private:
    std::vector<Registration> m_registrations;
    Status m_value{};
};

class MapViewAttributes {
public:
    using Map = ::qz::iface::mgr::com::quellor::navigation::Map;

    template <class Tag>
    ViewAttribute<typename Tag::Record>& get() {
        return std::get<ViewAttribute<typename Tag::Record>>(m_holders);
    }

private:
    std::tuple<ViewAttribute<Map::MapCameraModeInfoRecord>, ViewAttribute<Map::MapCameraInfosRecord>,
               ViewAttribute<Map::MapRepresentationInfoRecord>,
               ViewAttribute<Map::TouchEventInfoRecord>, ViewAttribute<Map::LinkedModeRecord>,
               ViewAttribute<Map::PickingResultsRecord>,
               ViewAttribute<Map::PickingResultDetailsRecord>,
               ViewAttribute<Map::PickingResultDistanceUpdateRecord>,
               ViewAttribute<Map::UserPoiIconsRecord>, ViewAttribute<Map::MapIconSettingsRecord>,
               ViewAttribute<Map::MapDetailTriggerSettingsRecord>,
               ViewAttribute<Map::MapTextFilterSettingsRecord>,
               ViewAttribute<Map::MapSettingsChangedRecord>,
               ViewAttribute<Map::MapViewSettingsRecord>,
               ViewAttribute<Map::ChangeMapViewSettingsRecord>,
               ViewAttribute<Map::NominalScaleInfosRecord>,
               ViewAttribute<Map::MapTrackingDotsSettingsRecord>,
               ViewAttribute<Map::MapDynamicIconSettingsRecord>,
               ViewAttribute<Map::TransformedViewPositionsInfoRecord>,
               ViewAttribute<Map::StreetViewPreviewImageRecord>,
               ViewAttribute<Map::PrepareStreetViewStatusInfoRecord>,
               ViewAttribute<Map::MapOnlineFeatureAvailabilityInfosRecord>,
               ViewAttribute<Map::PrepareSatelliteViewInfoRecord>,
               ViewAttribute<Map::FlickFinishRecord>, ViewAttribute<Map::MapScaleIdRecord>,
               ViewAttribute<Map::CompassAngleChangedRecord>,
               ViewAttribute<Map::MapDimensionModeChangeRecord>,
               ViewAttribute<Map::MapScreenModeChangeRecord>,
               ViewAttribute<Map::MapLightModeChangedRecord>,
               ViewAttribute<Map::IsDatabaseExistInfoRecord>,
               ViewAttribute<Map::MapFirstFrameFinishRecord>,
               ViewAttribute<Map::MapWindowResizeRecord>,
               ViewAttribute<Map::MapVisibleAfterNaviStartRecord>>
        m_holders;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
