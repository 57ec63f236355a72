#pragma once

// The engine's VICS text and simple-graphic information (levels 1 and 2): the pages it decodes
// from FM multiplex, beacons and ETC 2.0, their history, the required-time tables and the
// reception state per source. Listener protocol as in pellium/common/Session.h.

#include "pellium/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qz::sdk::com::quellor::pellium::vics {

// Sources of pages and travel times.
enum PageSource : int32_t {
    PAGE_SOURCE_FM = 0,
    PAGE_SOURCE_BEACON = 1,
    PAGE_SOURCE_DSRC = 2,
};

// The identity of a page; kind in the numbering of the navigation interface's page kinds.
struct PageId {
    uint32_t history = 0;
    int32_t kind = 0;
    uint16_t fmProgramNo = 0;
    uint8_t pageNo = 0;
};

// A page as the engine announces it; receptionTime in seconds since 1970 (UTC).
struct PageEntry {
    uint32_t history = 0;
    int32_t kind = 0;
    uint16_t fmProgramNo = 0;
    uint8_t pageNo = 0;
    bool available = false;
    bool dsss = false;
    int64_t receptionTime = 0;
};

struct HistoryEntry {
    uint32_t history = 0;
    int32_t kind = 0;
    uint16_t fmProgramNo = 0;
    uint8_t pageNo = 0;
    int64_t receptionTime = 0;
};

// One required-time table row: the points from start to end and the travel time, -1 unknown.
struct RequiredTimeEntry {
    std::vector<std::string> points;
    int8_t hours = -1;
    int8_t minutes = -1;
};

// One page's content.
struct PageContent {
    PageEntry page;
    std::string svg;
    std::string audio;
    // The page each key leads to, by key code.
    std::map<uint8_t, PageId> keys;
    std::vector<uint8_t> disabledKeys;
    std::vector<uint8_t> pagesInProgram;
    uint8_t highestPageInProgram = 0;
};

// The reception of one source; receptionTime as for pages.
struct SourceStatus {
    bool receiving = false;
    int64_t receptionTime = 0;
};

class VicsL1L2 {
public:
    class IListener {
    public:
        virtual void onGetPage(Ticket ticket, const PageContent& content) {}
        virtual void onGetPageError(Ticket ticket, int32_t errorCode) {}
        virtual void onGetPageNotProcessed(Ticket ticket) {}
        virtual void onGetHistory(Ticket ticket, const std::vector<HistoryEntry>& history) {}
        virtual void onGetHistoryError(Ticket ticket) {}
        virtual void onGetHistoryNotProcessed(Ticket ticket) {}
        virtual void onPageAvailable(const std::vector<PageEntry>& pages) {}
        virtual void onPageAvailableError() {}
        virtual void onPagesCompleted(int32_t source) {}
        virtual void onPagesCompletedError() {}
        virtual void onUnitTravelTimeContainer(int32_t source, int64_t receptionTime,
                                               const std::vector<RequiredTimeEntry>& entries) {}
        virtual void onUnitTravelTimeContainerError() {}
        // By source (PageSource).
        virtual void onVicsL1L2Status(const std::map<int32_t, SourceStatus>& status) {}
        virtual void onVicsL1L2StatusError() {}

        virtual void onAvailable(VicsL1L2* service) {}
        virtual void onUnavailable(VicsL1L2* service) {}
        virtual void onEventsPending(VicsL1L2* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Answered by onGetPage, or onGetPageError for a page the engine does not hold.
    virtual RequestId getPage(const PageId& page, Ticket ticket) = 0;
    virtual RequestId getHistory(Ticket ticket) = 0;
    // End of use: the reports of new pages, completed page sets, travel times and reception.
    virtual RequestId releasePageReports() = 0;
    virtual RequestId releaseCompletionReports() = 0;
    virtual RequestId releaseTravelTimeReports() = 0;
    virtual RequestId releaseStatusReports() = 0;

protected:
    ~VicsL1L2() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
