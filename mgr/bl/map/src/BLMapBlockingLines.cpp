// The blocked stretch of a jam ahead drawn as one line in the main view, and the replies of
// the engine's element removal, which only blocking lines wait for.

#include "map/BLMapCommandBroker.h"

#include <atomic>

namespace bl {
namespace mgr {
namespace map {

namespace {

constexpr std::uint64_t kBlockingLineBase = 0x10020000ULL << 32;

std::atomic<std::uint64_t>& blockingLineCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

}  // namespace

void resetBlockingLineIds() { blockingLineCounter() = 0; }

BLMapCommandBroker::Ticket BLMapCommandBroker::holdBlockingTicket(
    BlockingToken kind, const ::qz::sdk::com::quellor::pellium::mapviewer::ElementId& id) {
    m_blockingTokens.push_back({kind, id});
    return static_cast<Ticket>(&m_blockingTokens.back());
}

bool BLMapCommandBroker::takeBlockingTicket(Ticket ticket, BlockingTicket& held) {
    for (auto it = m_blockingTokens.begin(); it != m_blockingTokens.end(); ++it) {
        if (static_cast<Ticket>(&*it) != ticket) continue;
        held = *it;
        m_blockingTokens.erase(it);
        return true;
    }
    // Another view's ticket, or one answered already: only traced.
    m_logContext.debug("CallBaseTicket unknown");
    return false;
}

void BLMapCommandBroker::createBlockingElementFromLocationId(
    const std::vector<LocationData>& locations) {
    if (locations.empty()) {
        m_logContext.debug(
            "missing the information of LocationList, can't CreateElementFromLocationId to Map "
            "View");
        return;
    }
    m_logContext.debug("createBlockingElementFromLocationId to Map View");
    // The view's handles go as they are (the engine refuses a view it does not know); only a
    // missing map viewer service leaves nothing to ask.
    if (m_mapViewerControl == nullptr) {
        m_logContext.debug("createBlockingElementFromLocationId: no map viewer service");
        return;
    }
    if (!m_blockingLineElementId.empty()) {
        // The held id stays until the engine confirms the new line.
        m_logContext.debug("destroy last Blocking Line");
        m_mapViewerControl->destroyElements(
            m_mapSessionHandle, m_mapViewInstanceHandle, {m_blockingLineElementId},
            holdBlockingTicket(BlockingToken::DESTROY_LAST_LINE, m_blockingLineElementId));
    }
    m_logContext.debug("create new BlockingGenericId");
    const auto id = makeElementIdBytes(kBlockingLineBase | ++blockingLineCounter());
    m_mapViewerControl->createElementFromLocationId(
        m_mapSessionHandle, m_mapViewInstanceHandle, id, locations.front(), 0,
        m_manualBlockingLineId, holdBlockingTicket(BlockingToken::CREATE_LINE, id));
}

void BLMapCommandBroker::destroyBlockingLine() {
    if (m_blockingLineElementId.empty()) {
        m_logContext.debug("have no BlockingLine to destroy");
        return;
    }
    m_logContext.debug("destroyBlockingLine");
    if (m_mapViewerControl == nullptr) {
        m_logContext.debug("destroyBlockingLine: no map viewer service");
        return;
    }
    m_mapViewerControl->destroyElements(
        m_mapSessionHandle, m_mapViewInstanceHandle, {m_blockingLineElementId},
        holdBlockingTicket(BlockingToken::DESTROY_LINE, m_blockingLineElementId));
}

void BLMapCommandBroker::onCreateElementFromLocationId(Ticket ticket) {
    m_logContext.debug("onCreateElementFromLocationId, have created Element from locationId");
    if (ticket == nullptr) return;
    BlockingTicket held;
    if (!takeBlockingTicket(ticket, held)) return;
    if (held.kind != BlockingToken::CREATE_LINE) {
        m_logContext.error("CallBaseTicket unknown");
        return;
    }
    m_logContext.debug("have created Element from locationId for blocking");
    m_blockingLineElementId = held.elementId;
}

void BLMapCommandBroker::onCreateElementFromLocationIdError(Ticket ticket) {
    m_logContext.debug("CreateElementFromLocationId Error Received");
    if (ticket == nullptr) return;
    BlockingTicket held;
    if (!takeBlockingTicket(ticket, held)) return;
    if (held.kind != BlockingToken::CREATE_LINE) {
        m_logContext.error("CallBaseTicket unknown");
        return;
    }
    // The previous line (already asked to go) stays held, so a later destroy asks again.
    m_logContext.debug("Error while creating Element from locationId for blocking ");
}

void BLMapCommandBroker::onCreateElementFromLocationIdNotProcessed(Ticket ticket) {
    m_logContext.debug("CreateElementFromLocationId NotProcessed");
    if (ticket == nullptr) return;
    BlockingTicket held;
    if (!takeBlockingTicket(ticket, held)) return;
    if (held.kind != BlockingToken::CREATE_LINE) {
        m_logContext.error("CallBaseTicket unknown");
        return;
    }
    m_logContext.debug("NotProcessed while creating Element from locationId for blocking ");
}

void BLMapCommandBroker::onBlockingLineDestroyed(Ticket ticket, const char* line, const char* lastLine) {
    if (ticket == nullptr) return;
    BlockingTicket held;
    if (!takeBlockingTicket(ticket, held)) return;
    if (held.kind == BlockingToken::CREATE_LINE) {
        m_logContext.error("CallBaseTicket unknown");
        return;
    }
    const bool last = held.kind == BlockingToken::DESTROY_LAST_LINE;
    m_logContext.debug("%s", last ? lastLine : line);
    // Whatever the engine answered, the line asked to go is no longer held; an answer for an
    // older line leaves a newer one alone.
    if (!last && held.elementId == m_blockingLineElementId) m_blockingLineElementId.clear();
}

void BLMapCommandBroker::onDestroyElements(Ticket ticket) {
    m_logContext.debug("onDestroyElements ");
    onBlockingLineDestroyed(ticket, "Destroy blocking line", "Destroy last blocking line");
}

void BLMapCommandBroker::onDestroyElementsError(Ticket ticket) {
    m_logContext.debug("DestroyElements Error Received");
    onBlockingLineDestroyed(ticket, "Error while Destroying blocking line",
                            "Error while Destroying last blocking line");
}

void BLMapCommandBroker::onDestroyElementsNotProcessed(Ticket ticket) {
    m_logContext.debug("DestroyElements NotProcessed");
    onBlockingLineDestroyed(ticket, "NotProcessed while Destroying blocking line",
                            "NotProcessed while Destroying last blocking line");
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
