#pragma once

#include "proto/ISettings.h"

#include "PoiControllerSettings.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bl::mgr::poi {

// The POI controller's persisted settings: the user's POI category shortcuts, one list per
// location-input context, and the EV charging-station filter, stored as PoiControllerSettings under "bl_mgr_poi_settings". A context
// is told apart by HMI context and application id only; its input instance number is kept as
// read but always stored as 0. Used on the main manager's agent only.
class LocalPoiSettings : public proto::ISettings<proto::settings::poi::PoiControllerSettings> {
public:
    struct CategoryShortcut {
        std::string categoryName;
        uint32_t sourceId = 0;
        uint32_t poiCategoryId = 0;
    };

    struct ContextShortcuts {
        // Numbers of the location-input context (HmiContext and AppId of LocationInfos.proto).
        int32_t hmiContext = 0;
        int32_t appId = 0;
        uint32_t inputInstanceNumber = 0;
        std::vector<CategoryShortcut> categories;
    };

    // The EV charging-station filter; filters nothing by default.
    struct EvCsFilter {
        bool quickCharge = false;
        bool twentyFourHrsOpen = false;
        bool freeOfCharge = false;
        bool nowOpen = false;
        std::vector<std::string> membershipNames;
        bool empty() const {
            return !quickCharge && !twentyFourHrsOpen && !freeOfCharge && !nowOpen &&
                   membershipNames.empty();
        }
    };

    static constexpr const char* kSettingsName = "bl_mgr_poi_settings";
    // Most shortcuts a context keeps.
    static constexpr std::size_t kMaxShortcuts = 20;

    bool toProto(Message& message) override;
    // Forgets every list it had, then takes the stored ones; of two stored entries of the same
    // context only the first counts. Of longer lists the first kMaxShortcuts shortcuts of a
    // context are kept, and the first contexts and membership names up to [bounds] list_entries.
    bool fromProto(const Message& message) override;
    // The same from the stored bytes, an entry at a time: entries beyond the bounds are decoded
    // (the file must decode as a whole) but never held.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    // Forgets every context and clears the filter; the factory shortcuts are the POI controller's to set.
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    // The contexts in the order the holder learnt them.
    const std::vector<ContextShortcuts>& contexts() const { return m_contexts; }

    // The context's entry, or null when the holder does not know the context.
    const ContextShortcuts* find(int32_t hmiContext, int32_t appId) const;

    // Forgets the context's list; false when the holder did not know the context.
    bool forget(int32_t hmiContext, int32_t appId);

    // Replaces the list (and instance number) of the context, or adds the context at the end.
    void setShortcuts(int32_t hmiContext, int32_t appId, uint32_t inputInstanceNumber,
                      std::vector<CategoryShortcut> categories);

    const EvCsFilter& evCsFilter() const { return m_evCsFilter; }
    void setEvCsFilter(EvCsFilter filter) { m_evCsFilter = std::move(filter); }

private:
    ContextShortcuts* findEntry(int32_t hmiContext, int32_t appId);
    // What fromProto and fromBytes share once the lists are read: the filter's flags from the
    // message, the lists as given.
    void takeOver(const Message& message, std::vector<ContextShortcuts>& contexts,
                  std::vector<std::string>& names);

    std::vector<ContextShortcuts> m_contexts;
    EvCsFilter m_evCsFilter;
};

}  // namespace bl::mgr::poi
