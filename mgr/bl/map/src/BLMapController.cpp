// The map controller: its brokers, the routing of every Map call and subscription to them, the
// operations it answers itself, its settings and its lifecycle.

#include "map/BLMapController.h"

#include "common/LifecycleNumbers.h"
#include "common/LogPrivacy.h"
#include "config/Configuration.h"
#include "map/BLMapCommandBroker.h"
#include "map/MapSettingsRecords.h"
#include "proto/StoredElements.h"

#include <algorithm>
#include <type_traits>

namespace bl {
namespace mgr {
namespace map {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
using Map = navigation::Map;

// The reset kind only the factory reset sends, right before the reset of every setting.
constexpr std::int32_t RESET_TYPE_FACTORY = 4;

// The lines logged for a call whose view has no broker.
enum NoBrokerLine { NO_VIEW, NOT_IMPLEMENTED, NOT_IMPLEMENTED_BARE, SILENT };

// The line logged on the way in (MapOperationLists.h).
enum EntryLine {
    // ENTRY_VIEW_ID and ENTRY_CALL_IN are logged only after a broker was found for the view. The
    // other lines are logged before the lookup, so they also appear for a call that then fails.
    ENTRY_NONE,
    ENTRY_BARE,
    ENTRY_CALL_VIEW,
    ENTRY_PROCESS,
    ENTRY_OWN,
    ENTRY_VIEW_ID,
    ENTRY_CALL_IN
};

// The operations with an entry line of their own; the others have none.
template <class Arg>
void ownEntryLine(const ::bl::mgr::common::BLLogContext&, const Arg&) {}
// A plain overload beats the template above on an exact match, so an operation listed with
// ENTRY_OWN needs its overload here; without one the empty template is chosen and nothing is
// logged. The overload has to stand before byView, because names from this unnamed namespace are
// looked up where that template is written.
void ownEntryLine(const ::bl::mgr::common::BLLogContext& log, const Map::TransformViewPositionsArg& arg) {
    log.debug("Call<TransformViewPositions> mapViewId = %d, requestId = %u",
              static_cast<int>(arg.mapViewId), arg.requestId);
}
void ownEntryLine(const ::bl::mgr::common::BLLogContext& log, const Map::ShowGeoFenceInMapArg& arg) {
    // A fence is drawn round a place of the driver's: its kind, not its coordinates.
    const auto& first = arg.geoFence.geoCoordinate1;
    const auto& second = arg.geoFence.geoCoordinate2;
    // The kind is a two-way choice: a fence type other than EXCLUSION is logged as INCLUSION.
    log.debug("showGeoFenceInMap (viewId: %d, %s, %s, radius: %u, %s)", static_cast<int>(arg.mapViewId),
              ::bl::mgr::common::positionKind(first.latitude, first.longitude),
              ::bl::mgr::common::positionKind(second.latitude, second.longitude), arg.geoFence.radius,
              arg.geoFence.geoFenceType == MapInfos::GeoFenceType::EXCLUSION ? "EXCLUSION" : "INCLUSION");
}

// The view an argument names: its mapViewId, spelt either way.
template <class Arg>
auto viewOf(const Arg& arg, int) -> decltype(arg.mapViewId) {
    return arg.mapViewId;
}
// The caller passes the literal 0, an int, so the overload above is the better match whenever the
// argument has a mapViewId. When it has only MapViewId, that overload drops out by substitution
// failure and 0 converts to long for this one. An argument with neither spelling does not compile.
template <class Arg>
auto viewOf(const Arg& arg, long) -> decltype(arg.MapViewId) {
    return arg.MapViewId;
}

// The broker operation of a Map operation; one the brokers do not serve is answered with an
// error, as a broker's own default answers it.
template <class Tag>
struct BrokerOperation {
    // Because the primary template has a body, an operation that is routed to a broker but has no
    // specialisation below still compiles; its calls are then failed at run time and the broker is
    // never touched.
    static void call(IBLMapCommandBroker&, ::qz::comm::InterfaceBase::Call<typename Tag::Record>& c) {
        ::qz::comm::failCall(c);
    }
};
// Builds the specialisation from the bare operation name: ZoomInStep becomes
// Map::ZoomInStepOperation, Map::ZoomInStepRecord and the call broker.ZoomInStep(c). The
// specialisations must come before the first use of toBroker with their tag, since a template may
// not be specialised after it was instantiated.
#define QZ_MAP_BROKER_OPERATION(Op)                                                           \
    template <>                                                                               \
    struct BrokerOperation<Map::Op##Operation> {                                              \
        static void call(IBLMapCommandBroker& broker,                                         \
                         ::qz::comm::InterfaceBase::Call<Map::Op##Record>& c) {               \
            broker.Op(c);                                                                     \
        }                                                                                     \
    };
// An operation may appear once over these lines and the lists that follow them; a second entry
// would define the same specialisation again and stop the build.
QZ_MAP_BROKER_OPERATION(SwitchToLinkedMode)
QZ_MAP_BROKER_OPERATION(SwitchToFreeMode)
QZ_MAP_BROKER_OPERATION(ZoomInStep)
QZ_MAP_BROKER_OPERATION(ZoomOutStep)
QZ_MAP_BROKER_OPERATION(SetMapRepresentation)
QZ_MAP_BROKER_OPERATION(TriggerNominalScaleInfos)
QZ_MAP_BROKER_OPERATION(SetMapScale)
QZ_MAP_BROKER_OPERATION(SetMapDimensionMode)
QZ_MAP_BROKER_OPERATION(SetMapScreenMode)
QZ_MAP_BROKER_OPERATION(EnableDirectionLine)
QZ_MAP_BROKER_OPERATION(ChangeCameraTiltAngle)
QZ_MAP_BROKER_OPERATION(GetCurrentCameraTiltAngle)
QZ_MAP_BROKER_OPERATION(GetMapCameraInfos)
QZ_MAP_BROKER_OPERATION(SetWindowSize)
QZ_MAP_BROKER_GESTURE_OPERATIONS(QZ_MAP_BROKER_OPERATION)
QZ_MAP_BROKER_STREET_VIEW_OPERATIONS(QZ_MAP_BROKER_OPERATION)
QZ_MAP_BROKER_LOCATION_OPERATIONS(QZ_MAP_BROKER_OPERATION)
QZ_MAP_BROKER_AVOID_AREA_OPERATIONS(QZ_MAP_BROKER_OPERATION)
QZ_MAP_BROKER_TRACKING_OPERATIONS(QZ_MAP_BROKER_OPERATION)
#undef QZ_MAP_BROKER_OPERATION

#define QZ_MAP_COUNT(...) +1
static_assert(0 QZ_MAP_BY_VIEW(QZ_MAP_COUNT) QZ_MAP_BY_VIEW_WITH_SETTINGS(QZ_MAP_COUNT) QZ_MAP_PRIMARY_VIEW(QZ_MAP_COUNT)
                      QZ_MAP_FIRST_BROKER(QZ_MAP_COUNT) QZ_MAP_NOT_SERVED(QZ_MAP_COUNT)
                          QZ_MAP_OWN(QZ_MAP_COUNT) ==
                  std::tuple_size<Map::OperationTags>::value,
              "every Map operation is routed once");
// Every list expands to one "+1" per entry, so three entries give 0 +1 +1 +1 = 3, which is
// compared with the number of attribute tags in the interface. An attribute added to the interface
// but put in no list breaks the build here. One listed twice also fails, as a second definition of
// its signIn method.
static_assert(0 QZ_MAP_EVERY_VIEW_ATTRIBUTES(QZ_MAP_COUNT) QZ_MAP_MAIN_VIEW_ATTRIBUTES(QZ_MAP_COUNT)
                      QZ_MAP_SILENT_ATTRIBUTES(QZ_MAP_COUNT) ==
                  std::tuple_size<Map::AttributeTags>::value,
              "every Map attribute is routed once");
#undef QZ_MAP_COUNT

// The record the constructor builds its brokers from. Only the view and screen ids are changed
// between brokers, so the camera mode and both areas set here are common to all of them at the
// start.
MapInfos::ViewModeConfiguration startViewMode() {
    MapInfos::ViewModeConfiguration config;
    config.mapViewId = MapInfos::MapViewId::PRIMARY;
    config.screenId = MapInfos::ScreenId::PRIMARY;
    config.mapCameraMode = MapInfos::MapCameraMode::INVALID;
    config.viewDimensions = {0, 0, 800, 480};
    config.activeAreaDimensions = {0, 0, 800, 480};
    config.viewModeOptionsValid = false;
    return config;
}

}  // namespace

// Builds the brokers but starts none. m_mapViewBrokers stays empty until onStart, so until then
// broker() gives null and calls routed by view are failed, while firstBroker() already finds the
// main one. m_trafficJamPilot is given m_logContext, and members are constructed in the order the
// class declares them, not in the order of this list, so m_logContext has to be declared ahead of
// it.
BLMapController::BLMapController(const ::qz::core::ResourcesBinder& binder,
                                 main::IInterfaceFactory* interfaceFactory,
                                 ILifecycleProvider* lifecycleProvider)
    : detail::MapSettingsLifecycle(lifecycleProvider, CLIENT_NAME),
      m_logContext(typeid(BLMapController)),
      m_interfaceFactory(interfaceFactory),
      m_trafficJamPilot(binder, m_logContext,
                        [this](std::int32_t state) { onTrafficJamPilotState(state); },
                        [this] { m_logContext.debug("BLMapController onCancel"); }),
      m_connector(this, binder.getAgent()) {
    MapInfos::ViewModeConfiguration config = startViewMode();
    // The lambda captures config by reference, so a broker is built with the ids as they stand at
    // the moment make is called. Each change to config must therefore come before the call it is
    // meant for.
    auto make = [&](const char* name) {
        return std::unique_ptr<IBLMapCommandBroker>(
            new BLMapCommandBroker(binder, name, interfaceFactory, config, lifecycleProvider,
                                   &m_localMapSettings, this, &m_connector));
    };
    // The keys of m_commandBrokers are fixed places: 0 main, 1 cluster, 2 third view. onStart uses
    // the key as an index into its table of views, and firstBroker and the attribute sign-in look
    // for key 0, so renumbering here means changing those too.
    m_commandBrokers[0] = make(MAIN_BROKER);
    m_useCluster =
        ::qz::base::config::Configuration::getSection("main").getValue("use_cluster").asBool(0, false);
    // Without the cluster, key 1 stays absent instead of holding a null pointer, so the loops over
    // m_commandBrokers need no null check. View FOUR then has no broker, and calls naming it are
    // handled as calls for an unknown view.
    if (m_useCluster) {
        config.mapViewId = MapInfos::MapViewId::FOUR;
        config.screenId = MapInfos::ScreenId::CLUSTER;
        m_commandBrokers[1] = make(CLUSTER_BROKER);
    }
    // The third view keeps the screen of the record as it stands.
    config.mapViewId = MapInfos::MapViewId::THREE;
    // The screen is therefore CLUSTER when the block above ran and PRIMARY when it did not.
    m_commandBrokers[2] = make(THREE_BROKER);
    // The cast holds because make builds nothing but BLMapCommandBroker. If it ever returned
    // another implementation of the interface, this line would compile and be undefined behaviour.
    auto& mainBroker = static_cast<BLMapCommandBroker&>(*m_commandBrokers[0]);
    // The two brokers refer to each other: this one is built with the address of the main broker,
    // and the main broker is then given a plain pointer back. Hence the order, main broker first,
    // and the separate setter call. Ownership of the guidance view broker stays with
    // m_guidanceViewBroker.
    m_guidanceViewBroker.reset(new BLGuidanceViewCommandBroker(
        binder, GUIDANCE_VIEW_BROKER, interfaceFactory, &mainBroker, lifecycleProvider, &m_connector));
    mainBroker.setGuidanceViewBroker(m_guidanceViewBroker.get());
    // m_settings gets the same address that was handed to the brokers. There is one settings
    // object, owned by the controller, and the Update operations below change it in place.
    m_settings = &m_localMapSettings;
}

// Takes the controller off the configuration provider and disconnects the connector first, so that
// neither reports to a controller whose brokers are already being destroyed.
BLMapController::~BLMapController() {
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    m_connector.disconnect();
    // This map holds plain pointers to the objects m_commandBrokers owns, so it is emptied before
    // they are destroyed.
    m_mapViewBrokers.clear();
    m_commandBrokers.clear();
    m_guidanceViewBroker.reset();
}

// Gives null for a view without a broker, which callers must check: view FOUR without the cluster,
// or any view before the first onStart. It uses find because operator[] would insert a null entry
// that the loops over m_mapViewBrokers would then dereference. onStop does not empty the map, so a
// stopped controller still finds its brokers.
IBLMapCommandBroker* BLMapController::broker(MapInfos::MapViewId view) const {
    const auto it = m_mapViewBrokers.find(static_cast<int>(view));
    return it == m_mapViewBrokers.end() ? nullptr : it->second;
}

// Looks in the owning map by key 0, so unlike broker(PRIMARY) it already works before onStart.
// After onStart both give the same object.
IBLMapCommandBroker* BLMapController::firstBroker() const {
    const auto it = m_commandBrokers.find(0);
    return it == m_commandBrokers.end() ? nullptr : it->second.get();
}

// -- Lifecycle -------------------------------------------------------------------------------

void BLMapController::onStart() {
    m_logContext.debug("ILifecycleClient::onStart");
    // Indexed by the key in m_commandBrokers: 0 gives PRIMARY, 1 gives FOUR, 2 gives THREE.
    // Without the cluster only keys 0 and 2 exist, and 2 still picks THREE. A broker added under a
    // new key needs an entry here, or the lookup reads past the end of the array.
    static const MapInfos::MapViewId views[] = {MapInfos::MapViewId::PRIMARY,
                                                MapInfos::MapViewId::FOUR,
                                                MapInfos::MapViewId::THREE};
    m_mapViewBrokers.clear();
    for (auto& entry : m_commandBrokers) {
        m_mapViewBrokers[static_cast<int>(views[entry.first])] = entry.second.get();
        entry.second->start();
    }
    m_guidanceViewBroker->start();
    m_logContext.debug("onStart: connect Listeners");
    // Connecting comes after every broker was started, so that onConnectionChanged, which passes
    // the result on to them, finds them running. The state is not set to UP here but in
    // onConnectionChanged, once everything is connected.
    m_connector.connect();
    if (m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(
            this, {CONFIGURATION_PROPERTY_LIGHT_MODE, CONFIGURATION_PROPERTY_LOCALE,
                   CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM});
        // Runs the handler once by hand, so that the unit system is taken over at the start
        // without waiting for a change of the property to be reported.
        onUpdate(CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM);
    }
}

// Runs on a regular stop and also from onConnectionChanged when the connection is lost. The value
// passed in makes no difference. The brokers are stopped but not destroyed, so onStart can fill
// its map from the same objects again.
void BLMapController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("ILifecycleClient::onStop");
    // The state has to change before the disconnect below. A loss of connection reported while
    // stopping then meets STOPPING in onConnectionChanged and is ignored; in another state it
    // would call onStop a second time from inside this one.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    for (auto& entry : m_commandBrokers) entry.second->stop();
    m_guidanceViewBroker->stop();
    m_connector.disconnect();
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

// With everything connected, the brokers hear of it before the state becomes UP, so whoever reacts
// to UP finds them already informed. A lost connection is treated as a stop of the whole
// controller, unless a stop is already running or done.
void BLMapController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        for (auto& entry : m_commandBrokers) entry.second->onConnectionChanged(true);
        m_guidanceViewBroker->onConnectionChanged(true);
        setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    // The disconnect in onStop is intended and may be reported here as a loss, so it must not
    // start another stop.
    if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
        m_operationState == lcm::OPERATION_STATE_DOWN) {
        return;
    }
    m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                       static_cast<int>(m_operationState));
    onStop(0);
}

void BLMapController::setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.debug("setTimerMgr in BLMapController");
    for (auto& entry : m_commandBrokers) entry.second->setTimerMgr(timerMgr);
}

void BLMapController::setFrameworkAdas(
    const ::qz::comm::DynamicProxy<common::TrafficJamPilotSubscription::Adas>& adas) {
    m_logContext.debug("BLMapController setFrameworkAdas");
    m_trafficJamPilot.setProxy(adas);
}

// Only state 0 selects the assistance theme; every other value, negative ones included, goes back
// to the normal theme. Only the cluster view is changed, so without a cluster broker the state is
// logged and has no other effect.
void BLMapController::onTrafficJamPilotState(std::int32_t state) {
    m_logContext.debug("BLMapController TrafficJamPilot onStatus");
    if (IBLMapCommandBroker* cluster = broker(MapInfos::MapViewId::FOUR)) {
        if (state == 0) {
            m_logContext.debug("Adas Status is OPERATING");
            cluster->showAdasTheme();
        } else {
            m_logContext.debug("Adas Status is DEACTIVATING");
            cluster->showNormalTheme();
        }
    }
    m_logContext.debug("BLMapController onStatus");
}

void BLMapController::applyToBrokers() {
    for (auto& entry : m_commandBrokers) entry.second->applySettings();
}

// The Update operations only store a value and raise a flag; this call hands the values to the
// brokers and asks for the write. Several updates in a row thus cost one pass and one write. With
// no flag raised, applySettings(0) returns at once, while a non-zero force applies and writes
// anyway.
void BLMapController::applySettings(std::int32_t force) {
    m_logContext.debug("BLMapController::applySettings");
    const bool changed = m_mapSettingsChanged || m_mapViewChanged || m_splitModeChanged ||
                         m_trackingDotsChanged || m_poiCategoriesChanged ||
                         m_detailTriggersChanged;
    if (!changed && force == 0) return;
    applyToBrokers();
    requestWrite();
    m_mapSettingsChanged = m_mapViewChanged = m_splitModeChanged = false;
    m_trackingDotsChanged = m_poiCategoriesChanged = m_detailTriggersChanged = false;
}

// Three outcomes: kind 4 clears only the tracking dots and returns without writing, kinds 0 and 2
// put all settings back to their defaults, and any other kind, such as 1 or 3, does nothing.
void BLMapController::resetOperation(std::int32_t resetType) {
    m_logContext.debug("resetOperation: %d", resetType);
    // The factory reset: the driven track is the driver's own data and goes with it. The reset
    // of every setting (0) that follows writes the empty list.
    if (resetType == RESET_TYPE_FACTORY) {
        if (IBLMapCommandBroker* main = firstBroker()) main->resetTrackingDots();
        return;
    }
    if (resetType != 0 && resetType != 2) return;
    // The weather layer is the user's own choice and survives a reset.
    const bool weather = m_localMapSettings.mapSettings.isWeatherDisplayEnabled;
    // The weather flag is read before this line because the defaults overwrite it, and it is put
    // back before the loop so that the brokers apply the kept value and not the default.
    m_localMapSettings.resetToDefaults();
    m_localMapSettings.mapSettings.isWeatherDisplayEnabled = weather;
    // Goes further than applySettings, which leaves the icon settings alone: a reset has each
    // broker apply those as well.
    for (auto& entry : m_commandBrokers) {
        entry.second->applySettings();
        entry.second->applyMapIconSettings();
    }
    requestWrite();
    // The defaults have just been applied and their write requested. A flag left over from an
    // earlier update would make the next applySettings(0) do both again.
    m_mapSettingsChanged = m_mapViewChanged = m_splitModeChanged = false;
    m_trackingDotsChanged = m_poiCategoriesChanged = m_detailTriggersChanged = false;
}

// Only asks for the write. The flags stay as they are, so a change that was not yet applied still
// reaches the brokers with the next applySettings.
bool BLMapController::writeMapSettings() {
    m_logContext.debug("BLMapController::executePersistSettings");
    return requestWrite();
}

void BLMapController::setIsEngineerMode(bool engineerMode) {
    m_logContext.debug("BLMapController::setIsEngineerMode: %d", engineerMode ? 1 : 0);
    m_isEngineerMode = engineerMode;
}

// -- Routing ---------------------------------------------------------------------------------

template <class Tag>
void BLMapController::toBroker(IBLMapCommandBroker* broker, Call<typename Tag::Record>& call) {
    // The broker is dereferenced without a check. Each caller tests for null first, since it also
    // has to choose the line to log and fail the call.
    BrokerOperation<Tag>::call(*broker, call);
}

// The common path of the operations that go to the broker of one view. The call is either failed
// here, when the view has no broker, or handed over, after which answering it is up to the broker.
// The name is used for the log lines only; the operation itself is chosen at compile time by the
// tag.
template <class Tag>
void BLMapController::byView(Call<typename Tag::Record>& call, MapInfos::MapViewId view, int line,
                             const char* name, int entry) {
    switch (entry) {
        case ENTRY_BARE: m_logContext.debug("%s", name); break;
        case ENTRY_CALL_VIEW:
            m_logContext.debug("Call<%s> mapViewId=%d", name, static_cast<int>(view));
            break;
        case ENTRY_PROCESS: m_logContext.debug("process[%d]", static_cast<int>(view)); break;
        case ENTRY_OWN: ownEntryLine(m_logContext, call->m_Argument); break;
        default: break;
    }
    IBLMapCommandBroker* target = broker(view);
    if (target != nullptr && entry == ENTRY_VIEW_ID)
        m_logContext.debug("%s viewId: %d", name, static_cast<int>(view));
    if (target != nullptr && entry == ENTRY_CALL_IN)
        m_logContext.debug("call %s in BLMapController", name);
    if (target == nullptr) {
        // SILENT has no case of its own and falls to the default: nothing is logged, but the call
        // is still failed below.
        switch (line) {
            case NO_VIEW:
                m_logContext.debug("error could not process Call<%s>, no valid mapViewType %d",
                                   name, static_cast<int>(view));
                break;
            case NOT_IMPLEMENTED: m_logContext.debug("ERROR: %s not implemented", name); break;
            case NOT_IMPLEMENTED_BARE: m_logContext.debug("ERROR %s not implemented", name); break;
            default: break;
        }
        ::qz::comm::failCall(call);
        return;
    }
    toBroker<Tag>(target, call);
}

void BLMapController::AddPOICategroyId(Call<AddPOICategroyIdRecord> call) {
    m_logContext.debug("AddPOICategroyId");
    // The list is only touched for a view that has a broker. Without one the method goes straight
    // to byView, which looks up the same view again, logs and fails the call.
    if (broker(call->m_Argument.MapViewId) != nullptr) {
        const std::int32_t id = static_cast<std::int32_t>(call->m_Argument.CategroyId);
        std::vector<std::int32_t>& ids = m_localMapSettings.poiCategoryIds;
        // The duplicate test comes before the size test. Suppose the bound is 3 and {1, 2, 3} is
        // stored: adding 2 changes nothing and still goes on to the broker, while adding 4 is
        // refused and the broker never sees it. The other way round, repeating a stored id would
        // be refused as soon as the list is full.
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            m_logContext.debug("ERROR POICategroyId had been used already");
        } else if (ids.size() >= proto::storedListBound()) {
            // One more would be left out when the settings are read at the next start.
            m_logContext.warn("AddPOICategroyId: refused, %zu POI categories are stored, as many as [bounds] "
                              "list_entries keeps",
                              proto::storedListBound());
            ::qz::comm::failCall(call);
            return;
        } else {
            ids.push_back(id);
            // The id is only held in memory at this point; the flag makes the next applySettings
            // apply it and request the write.
            m_poiCategoriesChanged = true;
        }
        m_logContext.debug("AddPOICategroyId CategroyId : %d", id);
    }
    byView<AddPOICategroyIdOperation>(call, call->m_Argument.MapViewId, NOT_IMPLEMENTED_BARE,
                                      "AddPOICategroyId", ENTRY_NONE);
}

void BLMapController::DeletePOICategroyId(Call<DeletePOICategroyIdRecord> call) {
    const std::int32_t id = static_cast<std::int32_t>(call->m_Argument.CategroyId);
    m_logContext.debug("DeletePOICategroyId CategroyId : %d", id);
    if (broker(call->m_Argument.MapViewId) != nullptr) {
        std::vector<std::int32_t>& ids = m_localMapSettings.poiCategoryIds;
        for (std::int32_t value : ids) m_logContext.debug("DeletePOICategroyId  value = %d", value);
        const auto it = std::find(ids.begin(), ids.end(), id);
        // An id that is not stored is no error: the list and the flag stay as they are and the
        // broker still gets the call. Erasing one match is enough, because AddPOICategroyId does
        // not store an id twice.
        if (it != ids.end()) {
            ids.erase(it);
            m_poiCategoriesChanged = true;
        }
    }
    byView<DeletePOICategroyIdOperation>(call, call->m_Argument.MapViewId, NOT_IMPLEMENTED_BARE,
                                         "DeletePOICategroyId", ENTRY_NONE);
}

void BLMapController::EnableDirectionLine(Call<EnableDirectionLineRecord> call) {
    m_logContext.debug("EnableDirectionLine %d", call->m_Argument.IsEnable ? 1 : 0);
    // The setting follows the call only when the view has a broker, so a call that byView is about
    // to fail leaves the stored value untouched.
    if (broker(call->m_Argument.MapViewId) != nullptr)
        m_localMapSettings.mapSettings.isDirectionLineEnabled = call->m_Argument.IsEnable;
    byView<EnableDirectionLineOperation>(call, call->m_Argument.MapViewId, NOT_IMPLEMENTED_BARE,
                                         "EnableDirectionLine", ENTRY_NONE);
}

// Defines the operations that need nothing but routing. The 0 passed to viewOf is what makes it
// prefer the mapViewId spelling. An operation that also changes the stored settings is written out
// by hand, like the three above.
#define QZ_MAP_DEFINE_BY_VIEW(Op, line, name, entry)                                   \
    void BLMapController::Op(Call<Op##Record> call) {                                 \
        byView<Op##Operation>(call, viewOf(call->m_Argument, 0), line, name, entry);   \
    }
QZ_MAP_BY_VIEW(QZ_MAP_DEFINE_BY_VIEW)
#undef QZ_MAP_DEFINE_BY_VIEW

void BLMapController::SetWindowSize(Call<SetWindowSizeRecord> call) {
    m_logContext.debug("SetWindowSize");
    // The main view is fixed here; the argument is not consulted for a view.
    IBLMapCommandBroker* target = broker(MapInfos::MapViewId::PRIMARY);
    if (target == nullptr) {
        m_logContext.debug("ERROR SetWindowSize not implemented");
        ::qz::comm::failCall(call);
        return;
    }
    toBroker<SetWindowSizeOperation>(target, call);
}

// missing: the line and its level when there is no main view; the cancels log none.
#define QZ_MAP_DEFINE_PRIMARY(Op, level, missing)                                \
    void BLMapController::Op(Call<Op##Record> call) {                           \
        m_logContext.debug(#Op);                                                 \
        IBLMapCommandBroker* target = broker(MapInfos::MapViewId::PRIMARY);      \
        if (target == nullptr) {                                                 \
            if (*missing != '\0') m_logContext.level("%s", missing);             \
            ::qz::comm::failCall(call);                                          \
            return;                                                              \
        }                                                                        \
        toBroker<Op##Operation>(target, call);                                   \
    }
// The second parameter is the name of the log method used when the main view is absent: error
// turns into m_logContext.error(...), as for PrepareSatelliteView, and debug into
// m_logContext.debug(...).
QZ_MAP_DEFINE_PRIMARY(GetAvoidArea, debug, "ERROR: No primary instance for GetAvoidArea")
QZ_MAP_DEFINE_PRIMARY(PrepareStreetView, debug, "ERROR: No primary instance for PrepareStreetView")
QZ_MAP_DEFINE_PRIMARY(CancelPrepareStreetView, debug, "")
QZ_MAP_DEFINE_PRIMARY(PrepareSatelliteView, error, "ERROR: No primary instance for PrepareSatelliteView")
QZ_MAP_DEFINE_PRIMARY(CancelPrepareSatelliteView, debug, "")
#undef QZ_MAP_DEFINE_PRIMARY

void BLMapController::ShowStreetViewImagesInMap(Call<ShowStreetViewImagesInMapRecord> call) {
    m_logContext.debug("ShowStreetViewImagesInMap");
    // A call naming another view is refused, not redirected to the main one, and this is tested
    // before the lookup: it fails even if the view it names has a broker.
    if (call->m_Argument.mapViewId != MapInfos::MapViewId::PRIMARY) {
        m_logContext.debug("ERROR: HMI show street view images not in primary map view, but in map view %d",
                           static_cast<int>(call->m_Argument.mapViewId));
        ::qz::comm::failCall(call);
        return;
    }
    IBLMapCommandBroker* target = broker(MapInfos::MapViewId::PRIMARY);
    if (target == nullptr) {
        m_logContext.debug("ERROR: No primary instance for ShowStreetViewImagesInMap");
        ::qz::comm::failCall(call);
        return;
    }
    toBroker<ShowStreetViewImagesInMapOperation>(target, call);
}

void BLMapController::ShowSatelliteImagesInMap(Call<ShowSatelliteImagesInMapRecord> call) {
    m_logContext.debug("ShowSatelliteImagesInMap");
    // Takes the same steps as ShowStreetViewImagesInMap, but reports the two failures as a warning
    // and an error instead of debug lines.
    if (call->m_Argument.mapViewId != MapInfos::MapViewId::PRIMARY) {
        m_logContext.warn("HMI show satellite view images not in primary map view, but in map view %d",
                          static_cast<int>(call->m_Argument.mapViewId));
        ::qz::comm::failCall(call);
        return;
    }
    IBLMapCommandBroker* target = broker(MapInfos::MapViewId::PRIMARY);
    if (target == nullptr) {
        m_logContext.error("ERROR: No primary instance for ShowSatelliteImagesInMap");
        ::qz::comm::failCall(call);
        return;
    }
    toBroker<ShowSatelliteImagesInMapOperation>(target, call);
}

void BLMapController::MapDeleteAvoidArea(Call<MapDeleteAvoidAreaRecord> call) {
    IBLMapCommandBroker* target = broker(MapInfos::MapViewId::THREE);
    if (target == nullptr) {
        m_logContext.debug("ERROR: No primary instance for MapDeleteAvoidArea");
        ::qz::comm::failCall(call);
        return;
    }
    // The deletion is handed over first, because the loop below has the views drop what it
    // removed. When there is no broker for the call, the method has already returned and no view
    // is asked to drop anything.
    toBroker<MapDeleteAvoidAreaOperation>(target, call);
    // Every view drew the stored areas, not only the one that deleted them.
    for (auto& entry : m_commandBrokers) entry.second->dropRemovedAvoidAreas();
}

// Unlike the operations tied to the PRIMARY view, these use firstBroker(), so they already reach
// the main broker before onStart has filled the map of views.
#define QZ_MAP_DEFINE_FIRST(Op, missing)                                 \
    void BLMapController::Op(Call<Op##Record> call) {                   \
        IBLMapCommandBroker* target = firstBroker();                     \
        if (target == nullptr) {                                         \
            m_logContext.debug("%s", missing);                           \
            ::qz::comm::failCall(call);                                  \
            return;                                                      \
        }                                                                \
        toBroker<Op##Operation>(target, call);                           \
    }
QZ_MAP_DEFINE_FIRST(RequestUserPoiIcons, "ERROR: No primary instance for RequestUserPoiIcons")
QZ_MAP_DEFINE_FIRST(DeleteAllTrackingDots, "ERROR: No primary instance for DeleteAllTrackingDots")
#undef QZ_MAP_DEFINE_FIRST

void BLMapController::UpdateMapTrackingDotsSettings(Call<UpdateMapTrackingDotsSettingsRecord> call) {
    m_trackingDotsChanged = true;
    IBLMapCommandBroker* target = firstBroker();
    if (target == nullptr) {
        m_logContext.debug("ERROR: No primary instance for UpdateMapTrackingDotsSettings");
        ::qz::comm::failCall(call);
        return;
    }
    toBroker<UpdateMapTrackingDotsSettingsOperation>(target, call);
}

void BLMapController::RequestMapLightMode(Call<RequestMapLightModeRecord> call) {
    m_logContext.debug("RequestMapLightMode");
    for (auto& entry : m_commandBrokers) entry.second->RequestMapLightMode(call);
}

// The caller gets a success without a result, not a failure; that the operation did nothing can be
// seen only in the log.
#define QZ_MAP_DEFINE_NOT_SERVED(Op)                              \
    void BLMapController::Op(Call<Op##Record> call) {            \
        m_logContext.debug("ERROR: " #Op " not implemented");     \
        ::qz::comm::succeedCallNoResult(call);                    \
    }
QZ_MAP_NOT_SERVED(QZ_MAP_DEFINE_NOT_SERVED)
#undef QZ_MAP_DEFINE_NOT_SERVED

// -- Answered here ---------------------------------------------------------------------------

void BLMapController::GetVersion(Call<GetVersionRecord> call) {
    m_logContext.debug("ERROR: GetVersion not implemented");
    ::qz::comm::succeedCall(call, GetVersionRes());
}

// Activates the index that HighlightRoute stored last: after a highlight of route 2, this call
// passes 2 to the route controller. It fails when no route controller is set or when the
// controller turns the index down.
void BLMapController::SelectHighlightedRoute(Call<SelectHighlightedRouteRecord> call) {
    m_logContext.debug("Call<SelectHighlightedRoute> highlightedRouteIndex=%u", m_highlightedRouteIndex);
    // The view named is not read: the route is the one last highlighted in any view.
    if (m_routeController == nullptr || !m_routeController->activateHighlightedRoute(m_highlightedRouteIndex)) {
        ::qz::comm::failCall(call);
        return;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::SelectActiveRoute(Call<SelectActiveRouteRecord> call) {
    m_logContext.debug("Call<SelectActiveRoute>");
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapSettings(Call<UpdateMapSettingsRecord> call) {
    const MapSettingsRecord& wanted = call->m_Argument.mapSettings;
    // The held settings are converted to the record's form for the comparison, so sending the same
    // record again neither changes anything nor raises the flag. A record that differs replaces
    // the whole struct; it is not merged field by field. The caller is answered at once, while the
    // brokers get the values with the next applySettings.
    if (toRecord(m_localMapSettings.mapSettings) != wanted) {
        m_localMapSettings.mapSettings = fromRecord(wanted);
        m_mapSettingsChanged = true;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapTextFilterSettings(Call<UpdateMapTextFilterSettingsRecord> call) {
    const auto& wanted = call->m_Argument.mapTextFilterSettings;
    LocalMapSettings::MapTextFilterSettings& held = m_localMapSettings.mapTextFilterSettings;
    // Compared and copied field by field. A filter added to the settings has to be entered in both
    // places: missing in the comparison, a change to it alone goes unnoticed; missing in the copy,
    // it is never taken over and counts as a change at every call.
    if (held.roadNameFilter == wanted.roadNameFilter &&
        held.facilityNameFilter == wanted.facilityNameFilter &&
        held.placeNameFilter == wanted.placeNameFilter &&
        held.intersectionNameFilter == wanted.intersectionNameFilter) {
        m_logContext.debug("TextFilterSettings not changed");
    } else {
        m_logContext.debug("TextFilterSettings changed, UpdateMapTextFilterSettings");
        held.roadNameFilter = wanted.roadNameFilter;
        held.facilityNameFilter = wanted.facilityNameFilter;
        held.placeNameFilter = wanted.placeNameFilter;
        held.intersectionNameFilter = wanted.intersectionNameFilter;
        // The text filters have no flag of their own and share the one of the map settings, which
        // is enough because applySettings only asks whether any flag is set.
        m_mapSettingsChanged = true;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapIconSettings(Call<UpdateMapIconSettingsRecord> call) {
    m_logContext.debug("Call<UpdateMapIconSettings>");
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapDynamicIconSettings(Call<UpdateMapDynamicIconSettingsRecord> call) {
    m_logContext.debug("Call<UpdateMapDynamicIconSettings>");
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapDetailTriggerSettings(Call<UpdateMapDetailTriggerSettingsRecord> call) {
    const auto& wanted = call->m_Argument.mapDetailTriggerSettings;
    LocalMapSettings::MapDetailTriggerSettings& held = m_localMapSettings.mapDetailTriggerSettings;
    // As with the text filters, each trigger has to appear both in this comparison and in the copy
    // below.
    if (held.addressBookIcons == wanted.addressBookIcons &&
        held.tmcTrafficIcons == wanted.tmcTrafficIcons &&
        held.destinationWaypointIcons == wanted.destinationWaypointIcons &&
        held.showPopUpForPOIs == wanted.showPopUpForPOIs && held.latLongInfo == wanted.latLongInfo &&
        held.streets == wanted.streets) {
        m_logContext.debug("MapDetailTriggerSettings be unchanged");
    } else {
        m_logContext.debug("MapDetailTriggerSettings be changed");
        held.addressBookIcons = wanted.addressBookIcons;
        held.tmcTrafficIcons = wanted.tmcTrafficIcons;
        held.destinationWaypointIcons = wanted.destinationWaypointIcons;
        held.showPopUpForPOIs = wanted.showPopUpForPOIs;
        held.latLongInfo = wanted.latLongInfo;
        held.streets = wanted.streets;
        m_detailTriggersChanged = true;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateChangeMapViewSettings(Call<UpdateChangeMapViewSettingsRecord> call) {
    const std::int32_t wanted = static_cast<std::int32_t>(call->m_Argument.changeMapViewSettings.mapView);
    // The view is held as a plain integer and compared as such, so choosing the current view again
    // does not lead to a write.
    if (m_localMapSettings.mapView != wanted) {
        m_localMapSettings.mapView = wanted;
        m_mapViewChanged = true;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::UpdateMapViewSettings(Call<UpdateMapViewSettingsRecord> call) {
    const std::int32_t wanted =
        static_cast<std::int32_t>(call->m_Argument.mapViewSettings.mapHMISplitMode);
    if (m_localMapSettings.mapHMISplitMode == wanted) {
        m_logContext.debug("MapViewSettings be unchanged");
    } else {
        m_logContext.debug("MapViewSettings be changed");
        m_localMapSettings.mapHMISplitMode = wanted;
        m_splitModeChanged = true;
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::SetMapCameraAndViewModes(Call<SetMapCameraAndViewModesRecord> call) {
    m_logContext.debug("Call<SetMapCameraAndViewModes>");
    const auto& entries = call->m_Argument.viewModeConfiguration;
    // Walks over the views, not the entries, so that a view the call leaves out is hidden. With
    // brokers for PRIMARY and THREE and a list naming only THREE, PRIMARY is hidden and THREE is
    // shown and set. An empty list hides every view, an entry for a view without a broker is
    // ignored, and of two entries for one view the first counts.
    for (const auto& view : m_mapViewBrokers) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&view](const auto& e) {
            return static_cast<int>(e.mapViewId) == view.first;
        });
        if (entry == entries.end()) {
            view.second->hideMap();
        } else {
            // One entry serves both steps: the map is shown with it first and then given its view
            // mode.
            view.second->showMap(*entry);
            view.second->setViewMode(*entry);
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::ConfigureCrossHair(Call<ConfigureCrossHairRecord> call) {
    IBLMapCommandBroker* target = broker(call->m_Argument.mapViewId);
    // A missing view is only logged here; the call is answered with success either way.
    // ConfigureTouch, in contrast, fails the call.
    if (target == nullptr) {
        m_logContext.warn("error could not process ConfigureCrossHair(), no valid mapView");
    } else {
        target->configureCrossHair(call->m_Argument.crossHairVisibility);
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::ConfigureTouch(Call<ConfigureTouchRecord> call) {
    IBLMapCommandBroker* target = broker(call->m_Argument.mapViewId);
    if (target == nullptr) {
        m_logContext.debug("error could not process Call<ConfigureTouch>, no valid mapViewType %d",
                           static_cast<int>(call->m_Argument.mapViewId));
        ::qz::comm::failCall(call);
        return;
    }
    target->configureTouch(call->m_Argument.touchActions, call->m_Argument.pitchRange,
                           call->m_Argument.mapScaleRange);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::requestCrossHairPosition(ICrossHairRequester& requester) {
    m_logContext.debug("request cross hair position to Map View");
    // Without a main view the request ends here and the requester hears nothing from this method,
    // so it must not rely on an answer.
    if (IBLMapCommandBroker* main = broker(MapInfos::MapViewId::PRIMARY))
        main->requestCrosshairGeoPosition(requester);
}

void BLMapController::createBlockingElementFromLocationId(
    const std::vector<std::vector<std::uint8_t>>& locations) {
    m_logContext.debug("createBlockingElementFromLocationId to Map View");
    if (IBLMapCommandBroker* main = broker(MapInfos::MapViewId::PRIMARY))
        main->createBlockingElementFromLocationId(locations);
}

void BLMapController::destroyBlockingLine() {
    m_logContext.debug("destroyBlockingLine");
    if (IBLMapCommandBroker* main = broker(MapInfos::MapViewId::PRIMARY)) main->destroyBlockingLine();
}

void BLMapController::StartNavi() {
    m_logContext.debug("BLMapController::StartNavi");
    setNaviStarted(true);
}

void BLMapController::StopNavi() {
    m_logContext.debug("BLMapController::StopNavi");
    setNaviStarted(false);
}

void BLMapController::setNaviStarted(bool started) {
    // Only the main and the third view are told; the cluster view is left out. A view without a
    // broker is skipped, so this also works before onStart, but has no effect then.
    for (MapInfos::MapViewId view : {MapInfos::MapViewId::PRIMARY, MapInfos::MapViewId::THREE})
        if (IBLMapCommandBroker* b = broker(view)) b->setNaviStarted(started);
}

// Keeps a plain pointer, so the route controller has to outlive its use here or be replaced by
// another call. Null is allowed on this side: HighlightRoute and SelectHighlightedRoute both test
// for it. The brokers are given the same pointer, which keeps them in step with this class.
void BLMapController::setRouteController(route::IBLRouteController* controller) {
    m_routeController = controller;
    for (auto& entry : m_commandBrokers) entry.second->setRouteController(controller);
}

// New, removed and guided routes go to all brokers. Displaying and hiding routes, further down,
// concerns the main view alone.
void BLMapController::newRouteAvailable(const RouteContainerPtr& route) {
    for (auto& entry : m_commandBrokers) entry.second->newRouteAvailable(route);
}

void BLMapController::removeRoute(const RouteContainerPtr& route) {
    for (auto& entry : m_commandBrokers) entry.second->removeRoute(route);
}

void BLMapController::showAvoidAreas(
    const std::vector<route::LocalRouteSettings::AvoidAreaInfo>& areas) {
    for (auto& entry : m_commandBrokers) entry.second->showAvoidAreasInMap(areas);
}

void BLMapController::hideAvoidAreas() {
    for (auto& entry : m_commandBrokers) entry.second->hideAvoidAreasInMap();
}

void BLMapController::guidedRouteChanged(const RouteContainerPtr& route) {
    for (auto& entry : m_commandBrokers) entry.second->guidedRouteChanged(route);
}

void BLMapController::displayRoute(const RouteContainerPtr& route) {
    // An empty route pointer is logged as handle 0 and passed on to the broker as it is.
    m_logContext.debug("display Route (routeHandle = %u)", route ? route->getRouteHandle() : 0u);
    if (IBLMapCommandBroker* main = broker(MapInfos::MapViewId::PRIMARY)) main->displayRoute(route);
}

void BLMapController::hideRoutes() {
    if (IBLMapCommandBroker* main = broker(MapInfos::MapViewId::PRIMARY)) main->hideRoutes();
}

void BLMapController::setVehicleSource(const IBLMapCommandBroker::VehicleSource& source) {
    // Like the setters after it, this walks over m_commandBrokers and not the map of views, so it
    // reaches every broker even before onStart. All brokers exist from the constructor on, so none
    // can miss a source set early.
    for (auto& entry : m_commandBrokers) entry.second->setVehicleSource(source);
}

void BLMapController::setGuidanceSource(const IBLMapCommandBroker::GuidanceSource& source) {
    for (auto& entry : m_commandBrokers) entry.second->setGuidanceSource(source);
}

void BLMapController::setGuidanceLightSink(const IBLMapCommandBroker::GuidanceLightSink& sink) {
    for (auto& entry : m_commandBrokers) entry.second->setGuidanceLightSink(sink);
}

void BLMapController::setDisplayTimeOffsetSource(const IBLMapCommandBroker::DisplayTimeOffsetSource& source) {
    for (auto& entry : m_commandBrokers) entry.second->setDisplayTimeOffsetSource(source);
}

bool BLMapController::handleTouchEvent(const TouchEvent& event) {
    return offerTouchEvent(m_mapViewBrokers, event);
}

bool BLMapController::offerTouchEvent(const std::map<int, IBLMapCommandBroker*>& views,
                                      const TouchEvent& event) {
    // Every view sees the event and decides whether it lies in it; the last one answers.
    bool handled = false;
    // The result is overwritten at each step, not joined with ||, which would stop calling the
    // views after the first that handled the event. std::map is sorted by key, so the answer is
    // that of the view with the highest id; with no views it is false.
    for (const auto& entry : views) handled = entry.second->handleTouchEvent(event);
    return handled;
}

void BLMapController::HighlightRoute(Call<HighlightRouteRecord> call) {
    m_logContext.debug("Call<HighlightRoute> mapViewId=%d", static_cast<int>(call->m_Argument.mapViewId));
    IBLMapCommandBroker* target = broker(call->m_Argument.mapViewId);
    if (target == nullptr) {
        ::qz::comm::failCall(call);
        return;
    }
    // Stored only after the broker was found, so a call for an unknown view leaves the earlier
    // highlight in place for SelectHighlightedRoute. The route controller learns the index before
    // the view is told to draw it; without a controller the view still highlights the route.
    m_highlightedRouteIndex = static_cast<std::uint8_t>(call->m_Argument.routeIndex);
    if (m_routeController != nullptr) m_routeController->setHighlightedRouteIndex(call->m_Argument.routeIndex);
    target->HighlightRoute(call->m_Argument);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapController::ShowRouteOverview(Call<ShowRouteOverviewRecord> call) {
    m_logContext.debug("Call<ShowRouteOverview> mapViewId=%d", static_cast<int>(call->m_Argument.mapViewId));
    IBLMapCommandBroker* target = broker(call->m_Argument.mapViewId);
    if (target == nullptr) {
        m_logContext.debug("ERROR: ShowRouteOverview not implemented");
        ::qz::comm::failCall(call);
        return;
    }
    // The broker does not get the call itself, only its argument, and reports by its return value
    // whether it succeeded; the answer to the caller is given here.
    if (target->ShowRouteOverview(call->m_Argument)) {
        ::qz::comm::succeedCallNoResult(call);
    } else {
        ::qz::comm::failCall(call);
    }
}

// -- Attributes ------------------------------------------------------------------------------

template <class Tag>
void BLMapController::signInEvery(Registration<typename Tag::Record> registration) {
    // Every view hands the subscriber its value at once; the main view's comes last, so that a
    // subscriber that keeps one value keeps the main view's (the only one some attributes have).
    auto signInAt = [&registration](IBLMapCommandBroker& broker) {
        // A broker may have no attributes, in which case that view is skipped and the subscriber
        // gets no value from it.
        if (MapViewAttributes* attributes = broker.attributes()) attributes->get<Tag>().signIn(registration);
    };
    // With all three brokers the order of sign-in is 1, 2, 0: this loop leaves out key 0, and the
    // main view is signed in separately after it.
    for (auto& entry : m_commandBrokers)
        if (entry.first != 0) signInAt(*entry.second);
    const auto main = m_commandBrokers.find(0);
    if (main != m_commandBrokers.end()) signInAt(*main->second);
}

template <class Tag>
void BLMapController::signOutEvery(typename Tag::Record* record) {
    // The subscription ends once, at the first view that held it.
    bool closed = false;
    // The second argument tells a view whether it may still end the subscription. If the first
    // view does not hold the record and the second does, the calls get true, true and then false.
    // signOut stands left of the || on purpose: with the operands swapped, the remaining views
    // would be skipped once one had closed it, and would keep the record.
    for (auto& entry : m_commandBrokers) {
        if (MapViewAttributes* attributes = entry.second->attributes())
            closed = attributes->get<Tag>().signOut(record, !closed) || closed;
    }
}

// Sign-in and sign-out of an attribute must go to the same set of views, so each macro defines the
// two as a pair. The main-view pair further down uses only the first broker, and the silent pair
// ignores the sign-in and just closes the record at sign-out.
#define QZ_MAP_DEFINE_EVERY_VIEW(Attr)                                                 \
    void BLMapController::signIn##Attr(Registration<Attr##Record> registration) {      \
        signInEvery<Attr##Attribute>(registration);                                    \
    }                                                                                  \
    void BLMapController::signOut##Attr(Attr##Record* record) {                        \
        signOutEvery<Attr##Attribute>(record);                                         \
    }
QZ_MAP_EVERY_VIEW_ATTRIBUTES(QZ_MAP_DEFINE_EVERY_VIEW)
#undef QZ_MAP_DEFINE_EVERY_VIEW

#define QZ_MAP_DEFINE_MAIN_VIEW(Attr)                                                  \
    void BLMapController::signIn##Attr(Registration<Attr##Record> registration) {      \
        IBLMapCommandBroker* main = firstBroker();                                     \
        if (main != nullptr && main->attributes() != nullptr)                          \
            main->attributes()->get<Attr##Attribute>().signIn(registration);           \
    }                                                                                  \
    void BLMapController::signOut##Attr(Attr##Record* record) {                        \
        IBLMapCommandBroker* main = firstBroker();                                     \
        if (main != nullptr && main->attributes() != nullptr)                          \
            main->attributes()->get<Attr##Attribute>().signOut(record, true);          \
    }
QZ_MAP_MAIN_VIEW_ATTRIBUTES(QZ_MAP_DEFINE_MAIN_VIEW)
#undef QZ_MAP_DEFINE_MAIN_VIEW

#define QZ_MAP_DEFINE_SILENT(Attr)                                                     \
    void BLMapController::signIn##Attr(Registration<Attr##Record>) {}                  \
    void BLMapController::signOut##Attr(Attr##Record* record) {                        \
        Registration<Attr##Record>(record).close();                                    \
    }
QZ_MAP_SILENT_ATTRIBUTES(QZ_MAP_DEFINE_SILENT)
#undef QZ_MAP_DEFINE_SILENT

}  // namespace map
}  // namespace mgr
}  // namespace bl
