// The generated JSON readers of the interfaces served over the WebSocket: the argument, result,
// error and status records of Lifecycle and DestinationMemory as a peer may send them (a
// request's "args", a result or a signal of a peer serving the interface), read from any JSON
// text. The first byte picks the record, the rest is the text.
//
// Checks beyond "no crash": a record that reads is written, and what was written reads back to
// an equal record.

#include "FuzzSupport.h"

#include "idl/jsonws/navigation/DestinationMemory.h"
#include "idl/jsonws/navigation/Lifecycle.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace mgr = qz::iface::mgr::com::quellor::navigation;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

namespace {

typedef void (*Check)(const Json::Value&);

[[noreturn]] void fail(const char* what, const char* record) {
    std::fprintf(stderr, "%s: %s\n", record, what);
    std::abort();
}

template <class T>
void check(const Json::Value& source, const char* name) {
    T first{};
    if (!fromJson(source, first)) return;
    Json::Value written;
    if (!toJson(written, first)) fail("a record that read does not write", name);
    T second{};
    if (!fromJson(written, second)) fail("a written record does not read back", name);
    if (!(second == first)) fail("a written record reads back different", name);
}

template <class Tag>
void checkArgument(const Json::Value& source) {
    check<typename Tag::Record::argument_type>(source, Tag::NAME);
}

template <class Tag>
void checkResult(const Json::Value& source) {
    check<typename Tag::Record::result_type>(source, Tag::NAME);
    using Error = typename Tag::Record::error_type;
    if constexpr (!std::is_void<Error>::value) check<Error>(source, Tag::NAME);
}

template <class Tag>
void checkStatus(const Json::Value& source) {
    check<typename Tag::Record::status_type>(source, Tag::NAME);
}

// One row per operation and attribute of the interfaces served over JSON.
#define LIFECYCLE_OPERATIONS(X) \
    X(GetVersion) X(GetSystemVersion) X(GetNavigationVersion) X(GetDBVersion) X(Initialize) \
    X(Stop) X(Restart) X(RestoreFactorySettings) X(ApplySettings) X(RestoreDefaultSettings) \
    X(ActivateLimitedMode) X(DeactivateLimitedMode) X(SetLanguage) X(SetDisplayTimeOffset) \
    X(SetDistanceUnitSystem) X(SetDistanceUnit) X(SetDateFormat) X(SetTimeFormat) \
    X(SetDefaultPosition) X(ConfigureLightMode) X(SetSystemPowerMode) X(SetTCUStatus) \
    X(SetUserProfile) X(CopyUserProfileToUser) X(SetSystemState) X(SetConfigItems) \
    X(SetVehicleFuelType) X(SetVehicleModeType) X(GetVehicleFuelType) X(GetVehicleModeType) \
    X(SetWindowMode) X(GetWindowMode) X(FCallConnectTest)

#define LIFECYCLE_ATTRIBUTES(X) \
    X(NotifyWindowModeChange) X(StateOfOperation) X(ConfigItemsToBeRegistered) X(ConfigItems) \
    X(SetConfigResult) X(SystemLanguageChanged) X(DistanceUnitChanged) X(DBVersion) \
    X(NotifyMarket) X(NotifyIsEngineerMode)

#define DESTINATIONMEMORY_OPERATIONS(X) \
    X(GetVersion) X(StoreEntryA) X(StoreEntryB) X(ReplaceEntryLocation) X(RequestEntryDetails) \
    X(RequestEntryList) X(ModifyEntryAttributes) X(SetEntryPosition) X(RemoveEntry) \
    X(RemoveEntryByPoiId) X(RemoveAllEntries) X(RequestLastDestinationList) \
    X(RemoveLastDestinationListItems) X(RemoveAllLastDestinationListItems) \
    X(RequestLastDeparture) X(RemoveLastDeparture) X(StoreRouteA) X(StoreRouteB) \
    X(RequestStoredRouteDetails) X(RequestStoredRoutes) X(RemoveRoute) X(RemoveRouteList) \
    X(RemoveAllRoutes) X(ReplaceStoredRoute) X(RenameStoredRoute)

#define DESTINATIONMEMORY_ATTRIBUTES(X) \
    X(StoreEntryStatus) X(EntryDetails) X(EntryList) X(DestinationMemoryStatus) \
    X(AddressbookMediaPath) X(LastDestinationList) X(ResumeDestinationList) \
    X(LastGuidedRouteNumberOfWaypointsReached) X(LastDeparture) X(StoredRouteStatus) \
    X(StoredRouteInfo) X(StoredRoutes)

#define QZ_OPERATION(Interface, Op) &checkArgument<mgr::Interface::Op##Operation>, \
                                    &checkResult<mgr::Interface::Op##Operation>,
#define QZ_LIFECYCLE_OPERATION(Op) QZ_OPERATION(Lifecycle, Op)
#define QZ_LIFECYCLE_ATTRIBUTE(Attr) &checkStatus<mgr::Lifecycle::Attr##Attribute>,
#define QZ_DESTINATIONMEMORY_OPERATION(Op) QZ_OPERATION(DestinationMemory, Op)
#define QZ_DESTINATIONMEMORY_ATTRIBUTE(Attr) &checkStatus<mgr::DestinationMemory::Attr##Attribute>,

const Check kChecks[] = {
    LIFECYCLE_OPERATIONS(QZ_LIFECYCLE_OPERATION)
    LIFECYCLE_ATTRIBUTES(QZ_LIFECYCLE_ATTRIBUTE)
    DESTINATIONMEMORY_OPERATIONS(QZ_DESTINATIONMEMORY_OPERATION)
    DESTINATIONMEMORY_ATTRIBUTES(QZ_DESTINATIONMEMORY_ATTRIBUTE)
};

std::unique_ptr<Json::CharReader> g_Reader;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    Json::CharReaderBuilder builder;  // the communication task's settings
    g_Reader.reset(builder.newCharReader());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t count = sizeof kChecks / sizeof kChecks[0];
    const Check check = kChecks[data[0] % count];
    const char* text = reinterpret_cast<const char*>(data) + 1;
    Json::Value value;
    std::string errors;
    if (!g_Reader->parse(text, text + (size - 1), &value, &errors)) return 0;
    check(value);
    return 0;
}
