// The destination memory's warning registration answer and its custom hotspots: requests go to
// the engine's warning service, the answers back to the hotspot client.

#include "safety/BLSafetyController.h"

#include <cstdint>

namespace bl {
namespace mgr {
namespace safety {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;

// Packs the client's number into the pointer-sized ticket itself, so no table of open requests is
// needed: token 7 becomes a ticket whose address value is 7. Such a ticket points at nothing and
// must not be dereferenced.
pellium::Ticket tokenTicket(std::uint32_t token) {
    return reinterpret_cast<pellium::Ticket>(static_cast<std::uintptr_t>(token));
}

// Undoes tokenTicket by keeping the low 32 bits, which loses nothing for a ticket made there:
// address value 7 gives 7 again.
std::uint32_t ticketToken(pellium::Ticket ticket) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ticket));
}

}  // namespace

void BLSafetyController::addCustomHotspot(const pellium::warning::CustomHotspotData& hotspot,
                                          std::uint32_t token) {
    // The place is the user's: kind and distance only.
    m_log.debug("-> PL addCustomHotspot (kind=%d, distance=%u, token=%u)",
                static_cast<int>(hotspot.HotspotKind), hotspot.Distance, token);
    // A request dropped here never reaches the engine, so no answer follows from it and the token
    // is not reported back to the client.
    if (!featureEnabled() || m_warning == nullptr) {
        m_log.debug(" engine warnings off or not connected: hotspot not added");
        return;
    }
    m_warning->addCustomHotspot(hotspot, tokenTicket(token));
}

// The token is signed here but travels as unsigned: -1 goes out as 4294967295, and the update
// answers cast it back to int before handing it to the client.
void BLSafetyController::updateCustomHotspot(std::uint64_t warningId,
                                             const pellium::warning::CustomHotspotData& hotspot,
                                             int token) {
    m_log.debug("-> PL updateCustomHotspot (warningId=%llu, distance=%u)",
                static_cast<unsigned long long>(warningId), hotspot.Distance);
    if (!featureEnabled() || m_warning == nullptr) {
        m_log.debug(" engine warnings off or not connected: hotspot not updated");
        return;
    }
    m_warning->updateCustomHotspot(warningId, hotspot,
                                   tokenTicket(static_cast<std::uint32_t>(token)));
}

void BLSafetyController::removeCustomHotspot(const std::vector<std::uint64_t>& warningIds,
                                             int token) {
    m_log.debug("-> PL removeCustomHotspots (%zu ids)", warningIds.size());
    // Unlike adding and updating, removal does not ask featureEnabled(), so hotspots added earlier
    // can still be taken away after the engine warnings are switched off.
    if (m_warning == nullptr) {
        m_log.debug(" not connected: hotspots not removed");
        return;
    }
    m_warning->removeCustomHotspots(warningIds, tokenTicket(static_cast<std::uint32_t>(token)));
}

// Every listener of the service hears every answer: only the destination memory's registration
// is answered to it.
void BLSafetyController::onRegister(pellium::Ticket ticket, std::int32_t) {
    // The address of m_warningTicket identifies the request; what it holds is not read. Without
    // this test another listener's registration would be reported to the hotspot client as the
    // destination memory's own.
    if (ticket != &m_warningTicket) return;
    m_log.debug("<- PL onRegister (destination memory warnings)");
    if (m_hotspotClient != nullptr) m_hotspotClient->onRegisterWarning(true);
}

void BLSafetyController::onRegisterError(pellium::Ticket ticket) {
    if (ticket != &m_warningTicket) return;
    m_log.debug("<- PL onRegisterError (destination memory warnings)");
    if (m_hotspotClient != nullptr) m_hotspotClient->onRegisterWarning(false);
}

void BLSafetyController::onRegisterNotProcessed(pellium::Ticket ticket) {
    if (ticket != &m_warningTicket) return;
    m_log.debug("<- PL onRegisterNotProcessed (destination memory warnings)");
    // Error and not processed both reach the client as false, so it cannot tell the two apart.
    if (m_hotspotClient != nullptr) m_hotspotClient->onRegisterWarning(false);
}

void BLSafetyController::onAddCustomHotspot(pellium::Ticket ticket, std::uint64_t warningId) {
    m_log.debug("pellium warning client onAddCustomHotspot");
    // The engine's id for the new hotspot is passed on together with the token of the request. The
    // client needs that id later, because updates and removals address hotspots by warning id.
    if (m_hotspotClient != nullptr) m_hotspotClient->onAddCustomHotspot(warningId, true, ticketToken(ticket));
}

void BLSafetyController::onAddCustomHotspotError(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onAddCustomHotspotError");
    // A failed add has no id, so 0 fills the place; the client has to go by the flag, not the id.
    if (m_hotspotClient != nullptr) m_hotspotClient->onAddCustomHotspot(0, false, ticketToken(ticket));
}

void BLSafetyController::onAddCustomHotspotNotProcessed(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onAddCustomHotspotNotProcessed");
    if (m_hotspotClient != nullptr) m_hotspotClient->onAddCustomHotspot(0, false, ticketToken(ticket));
}

// The answer names no warning id, so the token is what ties the result to its updateCustomHotspot
// request.
void BLSafetyController::onUpdateCustomHotspot(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onUpdateCustomHotspot");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onUpdateCustomHotspot(true, static_cast<int>(ticketToken(ticket)));
}

void BLSafetyController::onUpdateCustomHotspotError(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onUpdateCustomHotspotError");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onUpdateCustomHotspot(false, static_cast<int>(ticketToken(ticket)));
}

void BLSafetyController::onUpdateCustomHotspotNotProcessed(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onUpdateCustomHotspotNotProcessed");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onUpdateCustomHotspot(false, static_cast<int>(ticketToken(ticket)));
}

// One answer covers the whole list given to removeCustomHotspots; the result is not split by id.
void BLSafetyController::onRemoveCustomHotspots(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onRemoveCustomHotspot");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onRemoveCustomHotspot(true, static_cast<int>(ticketToken(ticket)));
}

void BLSafetyController::onRemoveCustomHotspotsError(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onRemoveCustomHotspotError");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onRemoveCustomHotspot(false, static_cast<int>(ticketToken(ticket)));
}

void BLSafetyController::onRemoveCustomHotspotsNotProcessed(pellium::Ticket ticket) {
    m_log.debug("pellium warning client onRemoveCustomHotspotNotProcessed");
    if (m_hotspotClient != nullptr)
        m_hotspotClient->onRemoveCustomHotspot(false, static_cast<int>(ticketToken(ticket)));
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
