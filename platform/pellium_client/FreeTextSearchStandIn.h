#pragma once

// Stand-in of the engine's free-text search over the built-in data of SearchData.h. A search
// matches every word of its text (ASCII case folded) against the names, streets, cities,
// categories and katakana readings of the data; a number among the words picks that house
// number of a street. With the telephone option the digits are matched against the POIs'
// numbers. Sources narrow the kind of results (POI, address; online data has none). Results
// are sorted by name, by air distance from the centre or kept in data order.
//
// After StartFtsSearch the search's notifications follow (to subscribed listeners only):
// SEARCHING, ResultListChanged with the count, FINISHED. Tests hold or fail any answer through
// the control's scripts (scriptNoReply, scriptReply) and inject notifications (notify).

#include "SearchData.h"
#include "ServiceStandIn.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::platform {

class FreeTextSearchStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::fts::FreeTextSearch> {
public:
    using Handle = sdk::com::quellor::pellium::fts::FtsSearchHandle;
    using Items = sdk::com::quellor::pellium::fts::FtsResultItems;
    using ItemReference = sdk::com::quellor::pellium::fts::FtsItemReference;

    // Live search handles at most; a further create fails.
    static constexpr std::size_t kMaxHandles = 8;
    // Error codes of refused requests.
    static constexpr int32_t kErrorUnknownHandle = 1;
    static constexpr int32_t kErrorNoHandleLeft = 2;
    static constexpr int32_t kErrorUnknownItem = 3;

    explicit FreeTextSearchStandIn(EngineCore& core);

    // Journal arguments: handles, counts and enumerations; the search text and positions stay
    // out of it.
    RequestId createFtsSearchHandle(Ticket ticket) override;
    RequestId deleteFtsSearchHandle(Handle handle, Ticket ticket) override;
    RequestId setCountry(Handle handle, uint32_t countryIndex, Ticket ticket) override;
    RequestId setSource(Handle handle, const std::vector<int32_t>& sources,
                        Ticket ticket) override;
    RequestId startFtsSearch(Handle handle, const std::string& searchString, int32_t sortOrder,
                             Ticket ticket) override;
    RequestId cancelFtsSearch(Handle handle, Ticket ticket) override;
    RequestId requestResultList(Handle handle, uint32_t startIndex, uint32_t numElements,
                                Ticket ticket) override;
    RequestId getDetailsEx(const std::vector<ItemReference>& items, Ticket ticket) override;
    RequestId setSearchOption(Handle handle, int32_t searchOption, Ticket ticket) override;
    RequestId setCenter(Handle handle, double latitude, double longitude,
                        Ticket ticket) override;
    void subscribeFtsStatus() override;
    void unsubscribeFtsStatus() override;
    void subscribeResultListChanged() override;
    void unsubscribeResultListChanged() override;

private:
    struct Search {
        searchdata::Query query;
        Items items;
        int32_t status = 271;
        uint32_t generation = 0;
    };

    // Engine thread only.
    Search* find(Handle handle);
    void notifyStatus(Handle handle, int32_t status);
    void notifySize(Handle handle, uint32_t size);

    std::map<Handle, Search> m_searches;
    // The details of each search's results, by ItemId.
    std::map<Handle, std::map<uint32_t, sdk::com::quellor::pellium::fts::FtsDetail>> m_details;
    Handle m_lastHandle = 0;
    uint32_t m_nextItemId = 1;
    // Written by the BL's thread, read on the engine thread.
    std::atomic<int> m_statusSubscriptions{0};
    std::atomic<int> m_sizeSubscriptions{0};
};

}  // namespace qz::platform
