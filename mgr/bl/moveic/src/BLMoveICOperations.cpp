/*
 * Carries out the HMI's calls on the entry/exit input. Each call checks its preconditions, then
 * changes the shared state and publishes what follows from it, and answers once, with failCall or
 * succeedCallNoResult. Paging, selecting and highlighting need an earlier successful start. While
 * a search runs, a page request is kept for finishSearch, but selecting and highlighting fail
 * because their index would refer to lists about to be replaced.
 */
#include "moveic/BLMoveICController.h"

#include "comm/Interface.h"

namespace bl {
namespace mgr {
namespace moveic {

namespace {

// For log lines only. It runs before the direction is checked, so an unknown value is logged as
// entry.
const char* name(BLMoveICController::Direction direction) {
    return direction == BLMoveICController::Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT
               ? "exit"
               : "entry";
}

}  // namespace

void BLMoveICController::StartHighwayEntryExit(Call<StartHighwayEntryExitRecord> call) {
    m_log.debug("receive StartHighwayEntryExit call");
    m_pendingPage.reset();
    m_shownPage.reset();
    if (!searchRoute()) {
        qz::comm::failCall(call);
        return;
    }
    // Set only once the search is under way; routeChanged, routeScanFinished and the other calls
    // depend on it.
    m_started = true;
    m_lastDirection = Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY;
    // The road book may have scanned the guided route before the input started.
    askRouteEnds();
    // Success means the search was sent. If the engine fails later, the caller sees empty lists,
    // not an error.
    qz::comm::succeedCallNoResult(call);
}

void BLMoveICController::StopHighwayEntryExit(Call<StopHighwayEntryExitRecord> call) {
    m_log.debug("receive StopHighwayEntryExit call");
    m_started = false;
    // With this flag and the request ids cleared, answers still on their way are ignored and
    // cannot refill the lists after the stop.
    m_searching = false;
    m_endRequests.clear();
    m_pendingPage.reset();
    m_shownPage.reset();
    clearLists();
    publishDefaultPair();
    setAttributeHighwayEntryExitElementInfos({});
    qz::comm::succeedCallNoResult(call);
}

void BLMoveICController::RequestHighwayEntryExitList(Call<RequestHighwayEntryExitListRecord> call) {
    const auto& arg = call->m_Argument;
    m_log.debug("receive RequestHighwayEntryExitList call (%s, start %u, %u elements)",
                name(arg.direction), arg.startIndex, arg.numOfElements);
    if (!m_started || !knownDirection(arg.direction)) {
        m_log.error("RequestHighwayEntryExitList: no entry/exit input, or an unknown direction");
        qz::comm::failCall(call);
        return;
    }
    const Page page{arg.direction, arg.startIndex, arg.numOfElements};
    if (m_searching) {
        // Only the latest request is kept; one made earlier during the same search is replaced.
        m_pendingPage = page;
    } else if (arg.startIndex > list(arg.direction).size()) {
        // A start equal to the size is allowed and gives an empty page: with 12 exits, 12 succeeds
        // and 13 fails.
        m_log.error("RequestHighwayEntryExitList: start %u beyond the %zu elements", arg.startIndex,
                    list(arg.direction).size());
        qz::comm::failCall(call);
        return;
    } else {
        publishPage(page);
    }
    qz::comm::succeedCallNoResult(call);
}

void BLMoveICController::SelectHighwayEntryExitElement(
    Call<SelectHighwayEntryExitElementRecord> call) {
    const auto& arg = call->m_Argument;
    m_log.debug("receive SelectHighwayEntryExitElement call (%s %u)", name(arg.direction), arg.idx);
    const bool exit = arg.direction == Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT;
    if (!m_started || m_searching || !knownDirection(arg.direction) ||
        arg.idx >= list(arg.direction).size()) {
        m_log.error("SelectHighwayEntryExitElement: no such element");
        qz::comm::failCall(call);
        return;
    }
    // The car enters the motorway before it leaves it (a route without entries or without
    // exits has nothing to keep in order).
    const bool ordered = m_entries.empty() || m_exits.empty() ||
                         m_entries[exit ? m_chosenEntry : arg.idx].order <
                             m_exits[exit ? arg.idx : m_chosenExit].order;
    // The order must be strictly smaller, so one interchange cannot be both ends. With exit 7
    // chosen, entry 7 of the same name is refused and entry 6 is accepted.
    if (!ordered) {
        m_log.error("SelectHighwayEntryExitElement: the entry would not lie before the exit");
        qz::comm::failCall(call);
        return;
    }
    (exit ? m_chosenExit : m_chosenEntry) = arg.idx;
    (exit ? m_exitFromScan : m_entryFromScan).reset();
    // From here a later scan leaves the pair alone until the next search ends. The scan's name was
    // dropped for the chosen end only, as publishDefaultPair would otherwise still prefer it.
    m_userChose = true;
    m_lastDirection = arg.direction;
    publishDefaultPair();
    // A page of the other direction keeps its default index and need not be sent again.
    if (m_shownPage && m_shownPage->direction == arg.direction) publishPage(*m_shownPage);
    qz::comm::succeedCallNoResult(call);
}

// Neither stores the index nor publishes anything; it only switches the list that positions are
// read from.
void BLMoveICController::HighlightHighwayEntryExitElement(
    Call<HighlightHighwayEntryExitElementRecord> call) {
    const auto& arg = call->m_Argument;
    m_log.debug("receive HighlightHighwayEntryExitElement call (%s %u)", name(arg.direction),
                arg.idx);
    if (!m_started || m_searching || !knownDirection(arg.direction) ||
        arg.idx >= list(arg.direction).size()) {
        m_log.error("HighlightHighwayEntryExitElement: no such element");
        qz::comm::failCall(call);
        return;
    }
    // The map reads the positions of the highlighted element's list (getCoordinateByIndex).
    m_lastDirection = arg.direction;
    qz::comm::succeedCallNoResult(call);
}

}  // namespace moveic
}  // namespace mgr
}  // namespace bl
