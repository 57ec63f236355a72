// The route list handler: its life cycle and clients, the lists they start and stop, the
// refresh timer and the tickets of its requests.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include "config/Configuration.h"
#include "mainmanager/IInterfaceFactory.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
// Stands in for m_monotonicMs when the constructor gets an empty clock. The steady clock does not
// jump when the system time is set, so a later reading is never smaller than an earlier one. Its
// starting point is unspecified, so only the difference of two readings means anything.
std::uint64_t steadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Stands in for m_secondsOfDay when the constructor gets an empty clock. 13:05:09 local time gives
// 13 * 3600 + 5 * 60 + 9 = 47109. The value falls back to 0 at local midnight and moves with the
// time zone, so it must not be used to measure how long something took.
std::uint64_t localSecondsOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return static_cast<std::uint64_t>(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec);
}

// The refresh timer's period.
constexpr std::int64_t REFRESH_PERIOD_US = 500000;
// Before start reads the configured interval.
constexpr std::uint32_t INITIAL_INTERVAL_MS = 5000;
}  // namespace

// Only stores what it is given: listeners and the timer come with start(). The controller is held
// as a plain pointer and must outlive a started handler, because stop(), which the destructor also
// calls, deregisters from it. An empty Clock is replaced by the default one for its purpose.
BLRouteListHandler::BLRouteListHandler(const qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* factory,
                                       IBLGuidanceController* guidanceController,
                                       WaypointName waypointName, Clock monotonicMs,
                                       Clock secondsOfDay)
    : Callback(binder.getModel(), binder.getAgent()),
      RoadbookListener(binder),
      LocationListener(binder),
      GuidanceListener(binder),
      GuidanceExportedListener(binder),
      TollListener(binder),
      m_logContext("bl::mgr::guidance::BLRouteListHandler"),
      m_interfaceFactory(factory),
      m_guidanceController(guidanceController),
      m_waypointName(std::move(waypointName)),
      m_monotonicMs(monotonicMs ? std::move(monotonicMs) : Clock(steadyMs)),
      m_secondsOfDay(secondsOfDay ? std::move(secondsOfDay) : Clock(localSecondsOfDay)),
      m_throttle(INITIAL_INTERVAL_MS) {}

// Takes the handler off each interface it is still registered with, so none is left calling a
// destroyed object. After an earlier stop() this does nothing.
BLRouteListHandler::~BLRouteListHandler() { stop(); }

// -- Life cycle and clients -----------------------------------------------------------------

void BLRouteListHandler::start() {
    // Without a factory each interface is passed as null, and the overload then starts without it
    // instead of failing.
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr);
}

// Attaches the handler to whichever interfaces are present and starts the timer. A second call
// before stop() is ignored, even with other pointers: to change the interfaces, stop first. Each
// pointer is kept, because stop() needs the same object to remove the listener again.
void BLRouteListHandler::start(EngineRoadbook* roadBook, pellium::location::Location* location,
                               pellium::guidance::Guidance* guidance,
                               pellium::guidance::GuidanceExported* guidanceExported) {
    if (m_started) return;
    // Set before the registrations, so a callback that calls start() from inside one of them
    // returns at once.
    m_started = true;
    m_logContext.debug("Starting");
    if (m_guidanceController != nullptr) m_guidanceController->registerGuidanceCtrlClient(this);
    m_roadBook = roadBook;
    // The handler has several listener bases, and the cast names the one meant here. stop() uses
    // the same cast, so the pointer removed equals the pointer added.
    if (m_roadBook != nullptr) m_roadBook->addListener(static_cast<RoadbookListener*>(this));
    m_location = location;
    if (m_location != nullptr) m_location->addListener(static_cast<LocationListener*>(this));
    m_guidance = guidance;
    if (m_guidance != nullptr) m_guidance->addListener(static_cast<GuidanceListener*>(this));
    m_guidanceExported = guidanceExported;
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->addListener(static_cast<GuidanceExportedListener*>(this));
    }
    // A provider that arrives after the start is registered by setConfigurationProvider() instead.
    if (m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_LOCALE});
    }
    const std::int32_t interval = qz::base::config::Configuration::getSection("IVI")
                                      .getValue("route_list_intervalue")
                                      .asInt(0, 1000);
    m_logContext.debug("route list inter value: %d", interval);
    // A negative setting must not reach the cast: -1 would become 4294967295 ms and hold refreshes
    // back for weeks. Zero and below therefore all give 0.
    m_throttle.setInterval(interval > 0 ? static_cast<std::uint32_t>(interval) : 0u);
    // Has no effect while no TimerMgr is available; setTimerMgr() tries again once one is handed
    // over.
    setRouteListTimer(REFRESH_PERIOD_US);
}

// Undoes start() step by step and may be called repeatedly. Clients are dropped without being
// told, so they have to register again after a new start.
void BLRouteListHandler::stop() {
    if (!m_started) return;
    m_started = false;
    m_logContext.debug("Stopping");
    if (m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    m_routeListClients.clear();
    // The subscription, the guided route and the started lists stay: the road book is not
    // ended here, and a new start goes on with them. Only the collected elements go.
    resetElementData();
    if (m_roadBook != nullptr) {
        // Removal comes first, since it needs the pointer. The null afterwards tells other methods
        // that the interface is gone, for example stopRouteListInfo(), which returns early on it.
        m_roadBook->removeListener(static_cast<RoadbookListener*>(this));
        m_roadBook = nullptr;
    }
    if (m_location != nullptr) {
        m_location->removeListener(static_cast<LocationListener*>(this));
        m_location = nullptr;
    }
    if (m_guidance != nullptr) {
        m_guidance->removeListener(static_cast<GuidanceListener*>(this));
        m_guidance = nullptr;
    }
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->removeListener(static_cast<GuidanceExportedListener*>(this));
        m_guidanceExported = nullptr;
    }
    cancelRouteListTimer();
}

// The provider can be set, replaced or taken away with null at any time. While the handler is
// started, the old provider is deregistered before the pointer is overwritten, as it could not be
// reached afterwards. Before the start only the pointer is kept, and start() registers.
void BLRouteListHandler::setConfigurationProvider(IBLConfigurationProvider* provider) {
    if (m_started && m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    m_configurationProvider = provider;
    if (m_started && m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_LOCALE});
    }
}

void BLRouteListHandler::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.debug("set timer in route list handler");
    m_timerMgr = timerMgr;
    // Makes up for a start that found no TimerMgr. If a timer is already running, it is kept.
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
}

// The client hears the current route's identifier before this call returns, so it need not wait
// for the next route change but must be ready for the callback. Only the pointer is kept: the
// client has to deregister before it is destroyed.
void BLRouteListHandler::registerRouteListClient(IRouteListClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("registerRouteListClient: %s", client->getClientName());
    m_routeListClients.insert(client);
    client->notifyGuidedRoutePathChanged(m_routeIdentification.m_Uid);
}

void BLRouteListHandler::deregisterRouteListClient(IRouteListClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("de-registerRouteListClient: %s", client->getClientName());
    m_routeListClients.erase(client);
}

// -- Tickets --------------------------------------------------------------------------------

BLRouteListHandler::Ticket BLRouteListHandler::nextTicket() {
    // Numbers, never addresses: an answer to a request thrown away can never pass for a later
    // request whose context took the freed address. Never dereferenced by anyone.
    return reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(++m_lastTicket));
}

// Files the descriptors under a fresh number. The map owns them until takeTicket() hands them out.
// Numbering begins at 1, so a ticket does not start out equal to null, which takeTicket() treats
// as no ticket.
BLRouteListHandler::Ticket BLRouteListHandler::newTicket(Descriptors descriptors) {
    const Ticket ticket = nextTicket();
    m_tickets.emplace(ticket, std::unique_ptr<Descriptors>(new Descriptors(std::move(descriptors))));
    return ticket;
}

// Passes ownership to the caller and forgets the ticket, so a request is answered once: a second
// answer with the same ticket gets nullptr, as do a null and an unknown ticket.
std::unique_ptr<BLRouteListHandler::Descriptors> BLRouteListHandler::takeTicket(Ticket ticket) {
    const auto it = ticket != nullptr ? m_tickets.find(ticket) : m_tickets.end();
    if (it == m_tickets.end()) return nullptr;
    std::unique_ptr<Descriptors> descriptors = std::move(it->second);
    m_tickets.erase(it);
    return descriptors;
}

// -- The refresh timer --------------------------------------------------------------------

void BLRouteListHandler::setRouteListTimer(std::int64_t delayUs) {
    // There is one timer at most. Callers may therefore ask for it on every start without
    // checking, but a call cannot change the period of a timer already running.
    if (m_timer != nullptr) return;
    if (delayUs <= 0) {
        m_logContext.warn("unexpected nonpositive timer delay");
        return;
    }
    if (!m_timerMgr.isAvailable()) {
        m_logContext.debug("No TimerMgr available to route list handler");
        return;
    }
    const ::qz::iface::mgr::system::timer::TimerArgument argument{delayUs, delayUs};
    m_timer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

void BLRouteListHandler::cancelRouteListTimer() {
    if (m_timer == nullptr) return;
    // Signs out while the subscription is still known. The null afterwards lets
    // setRouteListTimer() subscribe again and makes onStatus() drop a late tick.
    m_timer->signOut();
    m_timer = nullptr;
}

void BLRouteListHandler::onStatus(RefreshTimer& timer,
                                  const ::qz::iface::mgr::system::timer::TimerStatus&) {
    // A tick from a subscription given up earlier does not match the current one and is ignored.
    if (&timer != m_timer) return;
    // Not forced, unlike the updates after a client's request: a tick picks up changes that the
    // interval held back.
    updateRouteInfo(false);
}

void BLRouteListHandler::onCancel(RefreshTimer& timer) {
    // Here the subscription has ended without cancelRouteListTimer(), so there is nothing to sign
    // out. Forgetting it is what allows the next setRouteListTimer() to create a new one.
    if (&timer != m_timer) return;
    m_logContext.debug("TimerSubscription onCancel: route list timer");
    m_timer = nullptr;
}

// -- The highway list ---------------------------------------------------------------------

void BLRouteListHandler::startHighwayListInfo() {
    m_logContext.debug("startHighwayListInfo");
    if (m_highwayListStarted) {
        m_logContext.warn("startHighwayListInfo: Already executed startHighwayListInfo");
        return;
    }
    // Both lists live on one road book subscription. If the route list already holds it, it is
    // shared; otherwise the guided route is subscribed. With neither, the list is only marked as
    // started and has no subscription yet.
    if (m_routeListStarted && m_subscriptionHandle != 0) {
        m_logContext.debug("startHighwayListInfo: RouteList is already started. No need to start Roadbook "
                           "connection again");
    } else if (m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        m_logContext.debug("startRouteListInfo: subscribing for GUIDED route handle: %d",
                           static_cast<int>(m_guidedRoute->getRouteHandle()));
        subscribeRoadBook(m_guidedRoute, 1);
    }
    m_highwayListStarted = true;
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
    updateRouteInfo(true);
}

void BLRouteListHandler::requestHighwayList(std::uint32_t index, std::uint32_t start,
                                            std::uint32_t num) {
    m_logContext.debug("requestHighwayList: start=%u, num=%u", start, num);
    // A request made before the start is refused and its range is not remembered, whereas
    // requestRouteList() passes its range on before it checks.
    if (!m_highwayListStarted) {
        m_logContext.warn("did not execute startHighwayListInfo before");
        return;
    }
    m_highwayIndex = index;
    m_highwayStart = start;
    m_highwayNum = num;
    updateRouteInfo(true);
}

void BLRouteListHandler::stopHighwayListInfo() {
    m_logContext.debug("stopHighwayListInfo");
    if (!m_highwayListStarted) {
        m_logContext.warn("did not execute startHighwayListInfo before");
        return;
    }
    m_highwayListInfos.highwayListElements.clear();
    m_highwayListStarted = false;
    // The route list may still need the shared subscription, so it ends only with the last user.
    if (!m_routeListStarted) unsubscribeRoadbook();
    m_logContext.debug("stopHighwayListInfo send empty highway list");
    // The empty list replaces what clients received earlier, so they do not go on showing entries
    // of a stopped list.
    for (IRouteListClient* client : m_routeListClients) {
        client->notifyHighwayList(IRouteListClient::HighwayListInfos());
    }
}

// -- Control --------------------------------------------------------------------------------

void BLRouteListHandler::startRouteListInfo(std::uint32_t, std::int32_t configuration) {
    m_logContext.debug("startRouteListInfo: index=0, conf=%d", configuration);
    // Only reported: the list is still marked as started and its configuration kept.
    if (m_roadBook == nullptr) m_logContext.error("startRouteListInfo: RoadBook not available!");
    // A repeated start changes the configuration at most. The subscription and the requested range
    // stay as they are, and no refresh is triggered from here.
    if (m_routeListStarted) {
        if (configuration == m_routeListConfiguration) {
            m_logContext.warn("startRouteListInfo: Already executed startRouteListInfo");
        } else {
            m_logContext.debug("startRouteListInfo: routeListConfiguration changed");
            m_routeListConfiguration = configuration;
        }
        return;
    }
    m_routeIndex = 0;
    m_routeListStarted = true;
    m_routeListConfiguration = configuration;
    // Stopped lists ended the timer; without it a change held back by the interval would wait
    // for the next forced refresh.
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
    // The current route, when it is the guided one; a later guidance start subscribes it.
    if (!(m_highwayListStarted && m_routePathRole == 1)) subscribeToRouteIndex(0);
}

void BLRouteListHandler::requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num) {
    m_logContext.debug("requestRouteList: index=%u, start=%u, num=%u", index, start, num);
    // Passed on before the check, so a range asked for ahead of startRouteListInfo() still reaches
    // the window.
    m_window.request(index, start, num);
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return;
    }
    if (m_avoidElementsFailed) m_logContext.debug("avoidRouteListElements is failed");
    updateRouteInfo(true);
}

// Sets the switch, despite its name. The handler and the window each hold a copy, so both must be
// changed together.
void BLRouteListHandler::isSendRouteInfo(bool on) {
    m_logContext.debug("isSendRouteInfo: %d", on ? 1 : 0);
    m_isSendRouteInfo = on;
    m_window.setSendRouteInfo(on);
}

void BLRouteListHandler::stopRouteListInfo(std::uint32_t index) {
    m_logContext.debug("stopRouteListInfo: index=%u", index);
    if (m_roadBook == nullptr) {
        m_logContext.error("RoadBook not available!");
        return;
    }
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return;
    }
    // While the highway list runs, it still uses the subscription and the timer, so both are left
    // alone and only the route list's flag is cleared.
    if (!m_highwayListStarted) {
        // Also when no subscription is held (a refused one, or one the engine ended).
        switchOffRoadbookNotifications();
        m_logContext.debug("unsubscribeRoadbook stopRouteListInfo ");
        unsubscribeRoadbook();
        // Nothing is left to refresh.
        cancelRouteListTimer();
    }
    m_routeListStarted = false;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
