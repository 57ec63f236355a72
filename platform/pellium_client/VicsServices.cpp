// The VICS services. The driving safety support service takes its subscription and every
// brake state the BL reports (a state other than unknown, on and off is answered with the
// error); the roadside services ahead come from tests (control::notify).
//
// The VICS control takes the raw data and answers the beacon phase's requests; the data it is
// given reaches the VICS information, which then reports the source receiving and, from the
// first FM multiplex data on, holds two FM text pages of program 1 and a required-time table
// of two rows. FM station reports come from tests (control::notify).

#include "ServiceStandIn.h"

#include <ctime>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;


namespace {

namespace vics = pellium::vics;

// Keeps no state: a brake state is judged within its own request and then forgotten.
class DsssStandIn final : public ServiceStandIn<vics::DSSSService> {
public:
    explicit DsssStandIn(EngineCore& core) : ServiceStandIn(core, "vics::DSSSService") {}

    // Recorded and nothing more; no flag is kept, so unsubscribing has nothing to undo here.
    RequestId subscribeServiceAvailable() override {
        return recorded("SubscribeServiceAvailable");
    }
    RequestId unsubscribeServiceAvailable() override {
        return recorded("UnsubscribeServiceAvailable");
    }
    RequestId SetBrakeStatus(uint8_t status, Ticket ticket) override {
        return request(
            "SetBrakeStatus", {std::to_string(status)}, ticket,
            [status] {
                // BRAKE_STATUS_OFF itself is still accepted, and the values above it give the
                // error. The check is part of the work, so a request that is not processed gets
                // its own callback whatever the status.
                if (status > vics::BRAKE_STATUS_OFF) {
                    return Reply([](Listener& l, Ticket t) { l.onSetBrakeStatusError(t); });
                }
                return Reply([](Listener& l, Ticket t) { l.onSetBrakeStatus(t); });
            },
            [](Listener& l, Ticket t) { l.onSetBrakeStatusNotProcessed(t); });
    }
};

// Stands for the raw data in the request's arguments, which thus show its size and not its
// content: a block of 22 bytes reads "22 bytes".
std::string bytesText(const pellium::Bytes& data) { return std::to_string(data.size()) + " bytes"; }

// Holds no data of its own. Some requests pass a source on through taken, some answer with a
// callback, and the others are complete once requested.
class VicsControlStandIn final : public ServiceStandIn<vics::VicsControl> {
public:
    explicit VicsControlStandIn(EngineCore& core) : ServiceStandIn(core, "vics::VicsControl") {}

    // Goes on as FM data, the one source for which VicsL1L2StandIn creates its pages.
    RequestId setDarcData(const pellium::Bytes& block, Ticket ticket) override {
        return taken("setDarcData", {bytesText(block)}, ticket, vics::PAGE_SOURCE_FM);
    }
    // Unlike the RW requests below, the start and stop of an LB update each have a callback that
    // the client gets as answer.
    RequestId startUpdateLBData(Ticket ticket) override {
        return request(
            "startUpdateLBData", {}, ticket,
            [] { return Reply([](Listener& l, Ticket t) { l.onStartUpdateLBData(t); }); },
            [](Listener& l, Ticket t) { l.onStartUpdateLBDataNotProcessed(t); });
    }
    RequestId stopUpdateLBData(const pellium::Bytes& data, Ticket ticket) override {
        return request(
            "stopUpdateLBData", {bytesText(data)}, ticket,
            [] { return Reply([](Listener& l, Ticket t) { l.onStopUpdateLBData(t); }); },
            [](Listener& l, Ticket t) { l.onStopUpdateLBDataNotProcessed(t); });
    }
    // A null work and an empty reply: the request has its arguments and ticket, but changes
    // nothing here and calls no listener.
    RequestId startUpdateRWData(Ticket ticket) override {
        return request("startUpdateRWData", {}, ticket, nullptr, Reply());
    }
    // Goes on as DSRC data, which leads to a status report but creates no pages.
    RequestId updateRWData(const pellium::Bytes& data, Ticket ticket) override {
        return taken("updateRWData", {bytesText(data)}, ticket, vics::PAGE_SOURCE_DSRC);
    }
    RequestId stopUpdateRWData(const pellium::Bytes& data, Ticket ticket) override {
        return request("stopUpdateRWData", {bytesText(data)}, ticket, nullptr, Reply());
    }
    // The file is not opened; path, source, offset and speed are only passed on as the request's
    // arguments.
    RequestId replayRawDataFile(const std::string& path, int32_t source, int32_t offset,
                                int32_t speed, Ticket ticket) override {
        return request("replayRawDataFile",
                       {path, std::to_string(source), std::to_string(offset), std::to_string(speed)},
                       ticket, nullptr, Reply());
    }
    RequestId forwardRequest(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d,
                             Ticket ticket) override {
        return request("forwardRequest",
                       {std::to_string(kind), std::to_string(a), std::to_string(b),
                        std::to_string(c), std::to_string(d)},
                       ticket, nullptr, Reply());
    }
    // The ticket comes before the value in this signature, unlike in the other requests of this
    // class; only the value becomes an argument.
    RequestId clearEtcMemory(Ticket ticket, uint32_t value) override {
        return request("clearEtcMemory", {std::to_string(value)}, ticket, nullptr, Reply());
    }
    RequestId releaseUplinkData() override { return recorded("releaseUplinkData"); }
    RequestId releaseFMStationUpdates() override { return recorded("releaseFMStationUpdates"); }

private:
    // Data without an answer of its own: the VICS information takes it in.
    RequestId taken(const char* operation, std::vector<std::string> arguments, Ticket ticket,
                    int32_t source) {
        return request(operation, std::move(arguments), ticket,
                       [this, source] {
                           // The observer is set by VicsL1L2StandIn on the same core. Until that
                           // has happened the data is dropped, and the request itself goes on as
                           // usual. Only the source is handed over, not the bytes.
                           if (core().vicsDataObserver()) core().vicsDataObserver()(source);
                           return Reply();
                       },
                       Reply());
    }
};

// Plays the receiving side: data arrives as a bare source number through the core's observer, and
// the pages it brings stay in m_pages for getPage and getHistory.
class VicsL1L2StandIn final : public ServiceStandIn<vics::VicsL1L2> {
public:
    explicit VicsL1L2StandIn(EngineCore& core) : ServiceStandIn(core, "vics::VicsL1L2") {
        // Posted because the observer is used on the engine thread. Inside the lambda this-> is
        // needed, since plain core would be the constructor's parameter, which is not captured.
        core.thread().post([this] {
            this->core().vicsDataObserver() = [this](int32_t source) { takeData(source); };
        });
    }

    RequestId getPage(const vics::PageId& page, Ticket ticket) override {
        return request(
            "getPage",
            {std::to_string(page.history), std::to_string(page.kind),
             std::to_string(page.fmProgramNo), std::to_string(page.pageNo)},
            ticket,
            [this, page] {
                // Kind, program and page number must all match. The history number is among the
                // request's arguments but is not compared. Before the first FM data there are no
                // pages, so any request ends in the error below.
                for (const vics::PageContent& content : m_pages) {
                    if (content.page.kind == page.kind &&
                        content.page.fmProgramNo == page.fmProgramNo &&
                        content.page.pageNo == page.pageNo) {
                        // The page is copied into the reply, so the reply does not depend on
                        // m_pages when it runs.
                        return Reply([content](Listener& l, Ticket t) { l.onGetPage(t, content); });
                    }
                }
                return Reply([](Listener& l, Ticket t) { l.onGetPageError(t, 1); });
            },
            [](Listener& l, Ticket t) { l.onGetPageNotProcessed(t); });
    }
    RequestId getHistory(Ticket ticket) override {
        return request(
            "getHistory", {}, ticket,
            [this] {
                // One entry per stored page, in the order they were added. Without pages the
                // answer is an empty history and not an error, unlike in getPage.
                std::vector<vics::HistoryEntry> history;
                for (const vics::PageContent& content : m_pages) {
                    const vics::PageEntry& p = content.page;
                    history.push_back({p.history, p.kind, p.fmProgramNo, p.pageNo, p.receptionTime});
                }
                return Reply([history](Listener& l, Ticket t) { l.onGetHistory(t, history); });
            },
            [](Listener& l, Ticket t) { l.onGetHistoryNotProcessed(t); });
    }
    // This release and the next three are recorded only; takeData does not consult them before it
    // reports.
    RequestId releasePageReports() override { return recorded("releasePageReports"); }
    RequestId releaseCompletionReports() override { return recorded("releaseCompletionReports"); }
    RequestId releaseTravelTimeReports() override { return recorded("releaseTravelTimeReports"); }
    RequestId releaseStatusReports() override { return recorded("releaseStatusReports"); }

private:
    // Both pages describe the same program of two, so adding a third means changing the page list
    // and the highest page here as well as the calls in takeData.
    static vics::PageContent fmPage(uint8_t number, int64_t now, std::string svg, std::string audio) {
        vics::PageContent content;
        content.page = {number, 1, 1, number, true, false, now};
        content.svg = std::move(svg);
        content.audio = std::move(audio);
        content.keys[1] = {1, 1, 1, 1};
        content.keys[2] = {2, 1, 1, 2};
        content.pagesInProgram = {1, 2};
        content.highestPageInProgram = 2;
        return content;
    }

    // Engine thread.
    void takeData(int32_t source) {
        // Read once, so that the status, both pages and the travel times of one delivery share the
        // same time, in whole seconds.
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        // Names just the source that delivered now; sources seen earlier are not repeated.
        std::map<int32_t, vics::SourceStatus> status;
        status[source] = {true, now};
        broadcastEvent([status](Listener& l) { l.onVicsL1L2Status(status); });
        // The status goes out for any source, the rest only for the first FM data. With FM, DSRC
        // and FM again there are three status reports but one announcement of pages, and the pages
        // keep the time of the first delivery.
        if (source != vics::PAGE_SOURCE_FM || !m_pages.empty()) return;
        // Pages are stored before they are announced, so a client that answers the announcement
        // with getPage finds them.
        m_pages.push_back(fmPage(1, now,
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"10\" y=\"20\">"
                                 "首都高速 渋滞 霞が関→箱崎 4km</text></svg>",
                                 "首都高速は霞が関から箱崎まで4キロの渋滞です"));
        m_pages.push_back(fmPage(2, now,
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"10\" y=\"20\">"
                                 "国道246号 青山一丁目 事故</text></svg>",
                                 ""));
        // The announcement carries the page entries without their content, which a client fetches
        // through getPage.
        std::vector<vics::PageEntry> announced;
        for (const vics::PageContent& content : m_pages) announced.push_back(content.page);
        broadcastEvent([announced](Listener& l) { l.onPageAvailable(announced); });
        // Sent after the announcement, so listeners know the pages before they hear that the
        // source's pages are complete.
        broadcastEvent([](Listener& l) { l.onPagesCompleted(vics::PAGE_SOURCE_FM); });
        const std::vector<vics::RequiredTimeEntry> times = {
            {{"霞が関", "箱崎", "浦安"}, 0, 25},
            {{"用賀", "東京"}, 1, 5},
        };
        // Time and table are captured by value, as both are locals that end with this function.
        broadcastEvent([now, times](Listener& l) {
            l.onUnitTravelTimeContainer(vics::PAGE_SOURCE_FM, now, times);
        });
    }

    std::vector<vics::PageContent> m_pages;  // engine thread only
};

}  // namespace

MadeService<pellium::vics::DSSSService> makeDsssStandIn(EngineCore& core) {
    return makeStandIn<pellium::vics::DSSSService, DsssStandIn>(core);
}

// Data given to this service has an effect only if a VicsL1L2 service was made on the same core,
// since the two meet in that core's observer.
MadeService<pellium::vics::VicsControl> makeVicsControlStandIn(EngineCore& core) {
    return makeStandIn<pellium::vics::VicsControl, VicsControlStandIn>(core);
}

MadeService<pellium::vics::VicsL1L2> makeVicsL1L2StandIn(EngineCore& core) {
    return makeStandIn<pellium::vics::VicsL1L2, VicsL1L2StandIn>(core);
}

}  // namespace qz::platform
