// What the probe descriptions generate, feature by feature: JSON texts written down by hand
// against what the converters write and read, and the C++ names the other kinds give.

#include "idl/fcallcpp/ifacegenprobe/WireNamesFacade.h"
#include "idl/fcallcpp/ifacegenprobe/WireNamesProvider.h"
#include "idl/jsonws/ifacegenprobe/WireNames.h"
#include "idl/jsonws/ifacegenprobe/WireNamesProvider.h"
#include "idl/proxy/ifacegenprobe/WireNamesForwarding.h"
#include "idl/testing/ifacegenprobe/WireNames.h"
#include "idl/fcallcpp/ifacegenprobe/VariantsFacade.h"
#include "idl/fcallcpp/ifacegenprobe/VariantsProvider.h"
#include "idl/jsonws/ifacegenprobe/Variants.h"
#include "idl/jsonws/ifacegenprobe/VariantsProvider.h"
#include "idl/proxy/ifacegenprobe/VariantsForwarding.h"
#include "idl/testing/ifacegenprobe/Variants.h"
#include "idl/fcallcpp/ifacegenprobe/DefaultsAndMapsFacade.h"
#include "idl/fcallcpp/ifacegenprobe/DefaultsAndMapsProvider.h"
#include "idl/jsonws/ifacegenprobe/DefaultsAndMaps.h"
#include "idl/jsonws/ifacegenprobe/DefaultsAndMapsProvider.h"
#include "idl/proxy/ifacegenprobe/DefaultsAndMapsForwarding.h"
#include "idl/testing/ifacegenprobe/DefaultsAndMaps.h"
#include "idl/fcallcpp/ifacegenprobe/ListenersFacade.h"
#include "idl/fcallcpp/ifacegenprobe/ListenersProvider.h"
#include "idl/jsonws/ifacegenprobe/Listeners.h"
#include "idl/jsonws/ifacegenprobe/ListenersProvider.h"
#include "idl/proxy/ifacegenprobe/ListenersForwarding.h"
#include "idl/testing/ifacegenprobe/Listeners.h"
#include "idl/fcallcpp/ifacegenprobe/EmptyFacade.h"
#include "idl/fcallcpp/ifacegenprobe/EmptyProvider.h"
#include "idl/jsonws/ifacegenprobe/Empty.h"
#include "idl/jsonws/ifacegenprobe/EmptyProvider.h"
#include "idl/proxy/ifacegenprobe/EmptyForwarding.h"
#include "idl/testing/ifacegenprobe/Empty.h"
#include "idl/fcallcpp/ifacegenprobe/ZeroFacade.h"
#include "idl/fcallcpp/ifacegenprobe/ZeroProvider.h"
#include "idl/jsonws/ifacegenprobe/Zero.h"
#include "idl/jsonws/ifacegenprobe/ZeroProvider.h"
#include "idl/proxy/ifacegenprobe/ZeroForwarding.h"
#include "idl/testing/ifacegenprobe/Zero.h"
#include "idl/fcallcpp/ifacegenprobe/SensitiveFacade.h"
#include "idl/fcallcpp/ifacegenprobe/SensitiveProvider.h"
#include "idl/jsonws/ifacegenprobe/Sensitive.h"
#include "idl/jsonws/ifacegenprobe/SensitiveProvider.h"
#include "idl/proxy/ifacegenprobe/SensitiveForwarding.h"
#include "idl/testing/ifacegenprobe/Sensitive.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/WiringCases.h"
#include "jsonws/Sensitive.h"

#include <json/reader.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

// A text that cannot be read is reported together with the text itself, but the test goes on with
// whatever value the reader left. The builder's defaults also take a scalar at the root, which the
// "null" cases need.
Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// An empty indentation puts the whole value on one line without spaces. JsonCpp keeps object
// members sorted by key, so texts compared as strings must list their keys in that order, "detail"
// before "kind" for example, whatever the order of the fields.
std::string text(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// Converts and writes in one step, failing the test if the converter refuses the value. A type
// without fields comes out as the text null, not as {}.
template <class T>
std::string written(const T& value) {
    Json::Value target;
    EXPECT_TRUE(toJson(target, value));
    return text(target);
}

// The unqualified call lets argument-dependent lookup find the printer in the namespace of the
// value's type, so the same helper serves enumerations, records and statuses.
template <class T>
std::string printed(const T& value) {
    std::ostringstream os;
    printValue(os, value);
    return os.str();
}

// A proxy class on the forwarding skeleton of each probe, so that every slot is instantiated.
#define PROBE_PROXY_IN(ns, Interface)                      \
    struct Interface##Proxy : ns::Interface##Forwarding<Interface##Proxy> { \
        template <class Tag, class Call>                   \
        void forwardCall(Call) {}                          \
        template <class Tag, class Registration>           \
        void forwardSignIn(Registration) {}                \
        template <class Tag, class Record>                 \
        void forwardSignOut(Record*) {}                    \
    }
// Short form for the navigation interfaces. Listeners lives in the framework namespace and has to
// name its own through PROBE_PROXY_IN.
#define PROBE_PROXY(Interface) PROBE_PROXY_IN(mgr, Interface)

PROBE_PROXY(WireNames);
PROBE_PROXY(Variants);
PROBE_PROXY(DefaultsAndMaps);
PROBE_PROXY(Empty);
PROBE_PROXY(Zero);
PROBE_PROXY(Sensitive);

// ---- enumerator JSON names ----

TEST(ProbeWireNames, EnumeratorsTravelByTheirJsonNamesAndKeepTheirCppNames) {
    // Written on the manager side and read on the client side further down, so both sets of names
    // are checked. EDITION_1 pairs with "SW_VARIANT_0" and EDITION_2 with "SW_VARIANT_1", while
    // PLAIN travels under its C++ name.
    mgr::WireNamesTypes::Setup setup;
    setup.edition = mgr::WireNamesTypes::Edition::EDITION_2;
    setup.editions = {mgr::WireNamesTypes::Edition::EDITION_1, mgr::WireNamesTypes::Edition::PLAIN};
    // Both texts are parsed before the comparison, so spaces and key order do not count, but the
    // order inside arrays does.
    EXPECT_EQ(parse(R"({"edition": "SW_VARIANT_1", "editions": ["SW_VARIANT_0", "PLAIN"]})"),
              parse(written(setup)));

    sdk::WireNamesTypes::Setup read;
    ASSERT_TRUE(fromJson(parse(R"({"edition": "SW_VARIANT_0", "editions": ["SW_VARIANT_1"]})"),
                         read));
    EXPECT_EQ(sdk::WireNamesTypes::Edition::EDITION_1, read.edition);
    // The size has to be asserted first, because indexing an empty vector below would be undefined
    // behaviour.
    ASSERT_EQ(1u, read.editions.size());
    EXPECT_EQ(sdk::WireNamesTypes::Edition::EDITION_2, read.editions[0]);
    // The C++ name is no wire name.
    EXPECT_FALSE(fromJson(parse(R"({"edition": "EDITION_1", "editions": []})"), read));
    // Printers speak C++.
    EXPECT_EQ("EDITION_2", printed(mgr::WireNamesTypes::Edition::EDITION_2));

    mgr::WireNames::CurrentStatus status;
    status.edition = mgr::WireNamesTypes::Edition::EDITION_2;
    EXPECT_EQ(R"({"edition":"SW_VARIANT_1"})", written(status));
}

// A type whose C++ name differs from its description's: the code knows it by the C++ name
// alone, on both sides, and its JSON form is that of its fields.
TEST(ProbeWireNames, TypesWithAnOwnCppNameTravelByTheirFields) {
    // These checks run at compile time: a wrong type name stops the build of the whole test
    // program instead of failing this one test.
    static_assert(std::is_enum<sdk::WireNamesTypes::Corners>::value, "client-side enumeration");
    static_assert(std::is_enum<mgr::WireNamesTypes::Corners>::value, "manager-side enumeration");
    static_assert(std::is_same<decltype(mgr::WireNamesTypes::Spots::corner),
                               mgr::WireNamesTypes::Corners>::value,
                  "fields name the C++ type");
    static_assert(std::is_same<decltype(mgr::WireNames::MarkArg::spots),
                               std::vector<mgr::WireNamesTypes::Spots>>::value,
                  "arguments name the C++ type");
    static_assert(std::is_same<std::variant_alternative_t<0, sdk::WireNamesTypes::Places>,
                               sdk::WireNamesTypes::Spots>::value,
                  "variants name the C++ type");

    mgr::WireNames::MarkArg mark;
    // The spot is filled by position, corner first and x second. Assigning an enumerator to place
    // selects the variant's enumeration alternative, which is written as an object under the key
    // "corner", the same key a spot uses for its field.
    mark.spots = {{mgr::WireNamesTypes::Corners::FAR, 7}};
    mark.place = mgr::WireNamesTypes::Corners::NEAR;
    EXPECT_EQ(parse(R"({"spots": [{"corner": "FAR", "x": 7}], "place": {"corner": "NEAR"}})"),
              parse(written(mark)));
    // The status carries the corner and x directly, so they stand at the top level of the JSON
    // text with no object around them.
    mgr::WireNames::MarkedStatus marked;
    marked.corner = mgr::WireNamesTypes::Corners::FAR;
    marked.x = 3;
    EXPECT_EQ(R"({"corner":"FAR","x":3})", written(marked));
    sdk::WireNamesTypes::Spots read;
    ASSERT_TRUE(fromJson(parse(R"({"corner": "FAR", "x": 9})"), read));
    EXPECT_EQ(sdk::WireNamesTypes::Corners::FAR, read.corner);
    EXPECT_EQ(9, read.x);
    EXPECT_EQ("FAR", printed(read.corner));
}

TEST(ProbeWireNames, EveryKindIsGenerated) {
    // Constructing the proxy compiles only if the forwarding skeleton leaves no pure virtual
    // function open.
    WireNamesProxy proxy;
    (void)proxy;
    EXPECT_EQ(2, mgr::WireNames::OPERATION_COUNT);
    EXPECT_EQ(2, mgr::WireNames::ATTRIBUTE_COUNT);
    // The interface name is the C++ namespace path joined with dots. It is a C string, so its
    // characters are compared and not its address.
    EXPECT_STREQ("com.quellor.navigation.WireNames",
                 qz::iface::adaptor::jsonws::com::quellor::navigation::WireNamesProvider::
                     INTERFACE_NAME);
}

// ---- the variant reading rule ----

TEST(ProbeVariants, TheFirstKeyThatIsNotNullIsTheAlternative) {
    // "First" means the order of the alternatives, not of the text: with touchGestureRotate
    // written before touchGestureSwipe, the swipe at index 1 still wins over the rotation at index
    // 2. Null counts as absent. Once a key is chosen there is no falling back: a tap without y
    // fails although a swipe stands beside it. The value 4294967296 is 2^32, so touchCount must
    // hold more than 32 bits. For rows that do not read, index and writes are only placeholders.
    const struct {
        const char* json;
        bool reads;
        std::size_t index;
        const char* writes;
    } cases[] = {
        {R"({"touchGestureTap": {"x": 1, "y": 2}})", true, 0,
         R"({"touchGestureTap":{"x":1,"y":2}})"},
        {R"({"touchGestureRotate": 1.5, "touchGestureSwipe": [3, -4]})", true, 1,
         R"({"touchGestureSwipe":[3,-4]})"},
        {R"({"touchGestureTap": null, "touchGestureSwipe": null, "touchGestureRotate": 90})", true,
         2, R"({"touchGestureRotate":90.0})"},
        {R"({"touchCount": 4294967296, "count": 1})", true, 3, R"({"touchCount":4294967296})"},
        {R"({"touchGestureTap": {"x": 1}, "touchGestureSwipe": [1]})", false, 0, ""},
        {R"({"touchGestureTap": null})", false, 0, ""},
        {R"({"count": 1})", false, 0, ""},
        {R"({})", false, 0, ""},
        {R"([{"touchGestureRotate": 1}])", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new variant for each row keeps an alternative read earlier from passing for the result
        // of this one.
        mgr::VariantsTypes::Gesture gesture;
        EXPECT_EQ(c.reads, fromJson(parse(c.json), gesture));
        // After a refused text only the return value is checked; what the variant then holds is
        // left open.
        if (c.reads) {
            EXPECT_EQ(c.index, gesture.index());
            EXPECT_EQ(c.writes, written(gesture));
        }
    }
}

TEST(ProbeVariants, VariantsInsideRecordsAndStatusesFollowTheRule) {
    sdk::VariantsTypes::Event event;
    // The tap is null, so the swipe is taken. The rotation has a string where a number belongs,
    // yet the event still reads, because keys after the chosen one are not converted.
    ASSERT_TRUE(fromJson(parse(R"({"kind": 2, "detail": {"touchGestureTap": null,
                                   "touchGestureSwipe": [7], "touchGestureRotate": "ignored"}})"),
                         event));
    // Asserted, not just expected, because std::get<1> throws when another alternative is held.
    ASSERT_EQ(1u, event.detail.index());
    EXPECT_EQ(std::vector<std::int32_t>{7}, std::get<1>(event.detail));
    // Only the chosen alternative is written back; the null and the ignored key of the input are
    // gone.
    EXPECT_EQ(R"({"detail":{"touchGestureSwipe":[7]},"kind":2})", written(event));
    mgr::Variants::LastGestureStatus status;
    // The type of the assigned value picks the alternative, and with it the key touchGestureTap.
    status.gesture = mgr::VariantsTypes::Tap{3, 4};
    EXPECT_EQ(R"({"gesture":{"touchGestureTap":{"x":3,"y":4}}})", written(status));
}

// ---- enumeration defaults and ordered maps ----

TEST(ProbeDefaultsAndMaps, FieldsOfAnEnumerationWithoutZeroStartAtItsDefault) {
    // Both fields have the same enumeration type but start differently: distance at the
    // enumeration's default, near at a default of its own. Value-initialising the enumeration
    // would give zero, which names none of its enumerators.
    const mgr::Maps::Address address;
    EXPECT_EQ(mgr::Maps::Distance::FIFTY_METERS, address.distance);
    EXPECT_EQ(mgr::Maps::Distance::HUNDRED_METERS, address.near);
    EXPECT_EQ(sdk::Maps::Distance::FIFTY_METERS, sdk::Maps::Item{}.distance);
    EXPECT_EQ(mgr::Maps::Distance::FIFTY_METERS, mgr::DefaultsAndMaps::SettingsStatus{}.distance);
}

TEST(ProbeDefaultsAndMaps, ARecordWithTheConstructorOfItsFieldsConvertsThroughIt) {
    // Both sides need the constructor, since the conversions below run from manager to client and
    // back.
    static_assert(std::is_constructible_v<mgr::Maps::Item, std::string, mgr::Maps::Distance>);
    static_assert(std::is_constructible_v<sdk::Maps::Item, std::string, sdk::Maps::Distance>);
    // SIZEOF serves as an ordinary value here. It differs from the default, so a conversion that
    // dropped the field would show up as FIFTY_METERS.
    const mgr::Maps::Item item("x", mgr::Maps::Distance::SIZEOF);
    EXPECT_EQ("x", item.name);
    EXPECT_EQ(mgr::Maps::Distance::SIZEOF, item.distance);
    EXPECT_EQ(sdk::Maps::Item("x", sdk::Maps::Distance::SIZEOF), toSdk(item));
    EXPECT_EQ(item, toMgr(toSdk(item)));
    // The default stays the fields' own.
    EXPECT_EQ(mgr::Maps::Distance::FIFTY_METERS, mgr::Maps::Item{}.distance);
}

TEST(ProbeDefaultsAndMaps, MapsAreArraysOfPairsInKeyOrder) {
    mgr::Maps::Address address;
    // The entries are given out of order on purpose: CITY before COUNTRY and 700 before 20 must
    // come out as COUNTRY before TOWN and 20 before 700. CITY travels as "TOWN".
    address.elements = {{mgr::Maps::Category::CITY, "Town"}, {mgr::Maps::Category::COUNTRY, "C"}};
    address.settings = {{700, 1}, {20, 0}};
    // The subscript operator first default-constructs the item and then assigns to it, so Item
    // needs a default constructor beside the one taking its fields.
    address.items["b"] = mgr::Maps::Item{"x", mgr::Maps::Distance::SIZEOF};
    // A list of maps whose values are lists again. In the JSON text the brackets are, from the
    // outside in, the list, the map, the pair and the value list.
    address.lists = {{{mgr::Maps::Category::STATE, {mgr::Maps::Distance::HUNDRED_METERS}}}};
    EXPECT_EQ(parse(R"({"distance": "FIFTY_METERS", "near": "HUNDRED_METERS",
                        "elements": [["COUNTRY", "C"], ["TOWN", "Town"]],
                        "settings": [[20, 0], [700, 1]],
                        "items": [["b", {"name": "x", "distance": "SIZEOF"}]],
                        "lists": [[["STATE", ["HUNDRED_METERS"]]]]})"),
              parse(written(address)));
    // The client side reads what the manager side wrote. Comparing in both directions shows that
    // neither the JSON form nor the conversion loses an entry.
    sdk::Maps::Address read;
    ASSERT_TRUE(fromJson(parse(written(address)), read));
    EXPECT_EQ(toSdk(address), read);
    EXPECT_EQ(address, toMgr(read));
}

TEST(ProbeDefaultsAndMaps, MapReaderKeepsTheFirstOfOneKeyAndRefusesMalformedEntries) {
    // A repeated key is no error: the second TOWN is skipped and the size stays 1. An entry must
    // be an array of exactly two elements with a known key and a value of the right type; "CITY"
    // is refused because the wire name is "TOWN". Entries before the bad one stay, so STATE
    // followed by a short pair leaves a size of 1. Null is refused and does not stand for an empty
    // map.
    const struct {
        const char* json;
        bool reads;
        std::size_t size;  // entries read, also after a failure
    } cases[] = {
        {R"([])", true, 0},
        {R"([["TOWN", "A"], ["TOWN", "B"]])", true, 1},
        {R"([["STATE", "S"], ["TOWN"]])", false, 1},
        {R"([["TOWN", "A", "x"]])", false, 0},
        {R"([["CITY", "A"]])", false, 0},
        {R"([["TOWN", 5]])", false, 0},
        {R"([{"TOWN": "A"}])", false, 0},
        {R"({"TOWN": "A"})", false, 0},
        {R"(null)", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        mgr::DefaultsAndMaps::SetElementsArg arg;
        // The reader has to drop this entry, even when it then refuses the source. If it stayed,
        // the empty array would give a size of 1 instead of 0.
        arg.elements[mgr::Maps::Category::COUNTRY] = "stale";
        Json::Value source;
        // Assigning by key turns the null value into an object, so each row's text becomes the
        // argument's only member.
        source["elements"] = parse(c.json);
        EXPECT_EQ(c.reads, fromJson(source, arg));
        EXPECT_EQ(c.size, arg.elements.size());
    }
    mgr::DefaultsAndMaps::SetElementsArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"elements": [["TOWN", "A"], ["TOWN", "B"]]})"), arg));
    // The size alone cannot tell which of the two entries was kept; the value shows that it is the
    // first.
    EXPECT_EQ("A", arg.elements.at(mgr::Maps::Category::CITY));
    EXPECT_EQ("{elements={CITY: \"A\"}}", printed(arg));
}

// ---- listener names, types inside the interface classes, client-side-only records ----

namespace fw = qz::sdk::com::quellor::framework;
namespace fwmgr = qz::iface::mgr::com::quellor::framework;
namespace fwfake = qz::iface::testing::com::quellor::framework;

PROBE_PROXY_IN(fwmgr, Listeners);

// Overrides that compile only under the configured names.
struct NamedListener : fw::Listeners::IListener {
    void onSetModeResult(void*, fw::detail::IListeners::Mode) override {}
    void onPingResult(void*) override {}
    void onVehicleSpeedUpdate(const fw::detail::IListeners::SpeedInfo&) override {}
    void onVehicleSpeedCancel() override {}
    void onSampledUpdate(const fw::detail::IListeners::Sample&) override {}
    // The status of this attribute has no fields, so its callback takes no arguments.
    void onLowFuelLevelUpdate() override {}
};

TEST(ProbeListeners, CallbacksCarryTheConfiguredSuffixes) {
    // Constructing the listener compiles only if the callbacks it does not override have a default
    // body.
    NamedListener listener;
    (void)listener;
    const auto operations = fwfake::ListenersWiring::operations();
    // The size is asserted before the entries are indexed. They follow declaration order, so
    // SetMode is entry 0.
    ASSERT_EQ(2u, operations.size());
    EXPECT_EQ("onSetModeResult", operations[0].resultCallback);
    EXPECT_EQ("onSetModeError", operations[0].errorCallback);
    EXPECT_EQ("onSetModeNotProcessed", operations[0].notProcessedCallback);
    const auto attributes = fwfake::ListenersWiring::attributes();
    ASSERT_EQ(3u, attributes.size());
    // The two callbacks of an attribute have separate suffixes: a value arrives as Update and the
    // end of the subscription as Cancel.
    EXPECT_EQ("onVehicleSpeedUpdate", attributes[0].valueCallback);
    EXPECT_EQ("onVehicleSpeedCancel", attributes[0].cancelledCallback);
}

// The tags are one line each in the header: each still a type of its own with its index in
// declaration order, the slot's name and the interface's record.
TEST(ProbeListeners, TagsKeepTheirIndexNameAndRecord) {
    using L = fwmgr::Listeners;
    static_assert(std::is_same_v<L::SetModeOperation::Interface, L>);
    static_assert(std::is_same_v<L::SetModeOperation::Record, L::SetModeRecord>);
    static_assert(std::is_same_v<L::PingOperation::Record, L::PingRecord>);
    static_assert(std::is_same_v<L::SampledAttribute::Interface, L>);
    static_assert(std::is_same_v<L::SampledAttribute::Record, L::SampledRecord>);
    // The position in the tuple has to agree with the tag's INDEX: PingOperation is element 1 here
    // and has index 1 in the table below.
    static_assert(std::is_same_v<std::tuple_element_t<1, L::OperationTags>, L::PingOperation>);
    static_assert(
        std::is_same_v<std::tuple_element_t<2, L::AttributeTags>, L::LowFuelLevelAttribute>);
    // Operations and attributes are counted separately, so SetMode and VehicleSpeed both have
    // index 0.
    const struct {
        const char* name;
        int index;
        const char* expectedName;
        int expectedIndex;
    } cases[] = {
        {L::SetModeOperation::NAME, L::SetModeOperation::INDEX, "SetMode", 0},
        {L::PingOperation::NAME, L::PingOperation::INDEX, "Ping", 1},
        {L::VehicleSpeedAttribute::NAME, L::VehicleSpeedAttribute::INDEX, "VehicleSpeed", 0},
        {L::SampledAttribute::NAME, L::SampledAttribute::INDEX, "Sampled", 1},
        {L::LowFuelLevelAttribute::NAME, L::LowFuelLevelAttribute::INDEX, "LowFuelLevel", 2},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.expectedName, c.name);
        EXPECT_EQ(c.expectedIndex, c.index) << c.expectedName;
    }
}

using ListenersWorld = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    qz::iface::adaptor::fcallcpp::com::quellor::framework::ListenersProvider,
    fwfake::ListenersFakeServer, fwfake::ListenersRecordingListener>;

TEST(ProbeListeners, AnswersAndValuesReachTheRenamedCallbacksInProcess) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAnswerReachesItsCallback<
        ListenersWorld, fwfake::ListenersWiring>(40);
    for (const auto& c : fwfake::ListenersWiring::attributes()) {
        SCOPED_TRACE(c.name);
        // Each attribute gets a world of its own, so that event positions start at 0 and nothing
        // from the previous attribute arrives late.
        ListenersWorld world;
        world.settleAll();
        ASSERT_TRUE(world.client->addListener(&world.listener));
        // Cleared after the listener is added and before the subscription, so that events()[0]
        // below can only come from what follows.
        world.listener.clear();
        c.subscribe(*world.client);
        // The subscription must have reached the server before a value is pushed; otherwise the
        // push could come first and find no subscriber.
        ASSERT_TRUE(world.server.waitForEvents(1));
        c.push(world.server);
        ASSERT_TRUE(world.listener.waitForEvents(1));
        EXPECT_EQ(c.valueCallback, world.listener.events()[0].name);
        EXPECT_EQ(c.valueArguments, world.listener.events()[0].arguments);
        c.cancel(world.server);
        // The listener is not cleared after the value, so the wait is for two events in all and
        // the cancellation is the one at position 1.
        ASSERT_TRUE(world.listener.waitForEvents(2));
        EXPECT_EQ(c.cancelledCallback, world.listener.events()[1].name);
    }
}

TEST(ProbeListeners, NestedTypesAndTheClientSideOnlyRecord) {
    // Named inside the interface classes on both sides.
    static_assert(std::is_same<fw::detail::IListeners::Mode, fw::ListenersTypes::Mode>::value, "");
    static_assert(std::is_same<fwmgr::Listeners::Mode, fwmgr::ListenersTypes::Mode>::value, "");
    // The manager side holds the client-side record itself.
    static_assert(std::is_same<fwmgr::Listeners::SpeedInfo, fw::ListenersTypes::SpeedInfo>::value,
                  "");
    // The status field is checked too, because an alias of the right type would not prove that the
    // generated record uses it.
    static_assert(std::is_same<decltype(fwmgr::Listeners::VehicleSpeedStatus::vehicleSpeedInfo),
                               fw::ListenersTypes::SpeedInfo>::value,
                  "");
    fwmgr::ListenersTypes::Sample sample;
    sample.mode = fwmgr::ListenersTypes::Mode::ON;
    // The record needs no conversion of its own, as both sides share the type. Mode does have a
    // type on each side, so the sample around it still goes through toSdk and toMgr.
    sample.info = fw::ListenersTypes::SpeedInfo{7, 1.5f, true, false};
    const fw::ListenersTypes::Sample converted = toSdk(sample);
    EXPECT_EQ(sample.info, converted.info);
    EXPECT_EQ(sample, toMgr(converted));

    fwmgr::Listeners::VehicleSpeedStatus status;
    status.vehicleSpeedInfo = sample.info;
    // The keys keep the capital letters of the field names. 1.5 is exact in binary, so the float
    // survives the text unchanged and the statuses can be compared with plain equality.
    EXPECT_EQ(parse(R"({"vehicleSpeedInfo": {"Timestamp": 7, "Speed": 1.5, "Direction": true,
                                             "Valid": false}})"),
              parse(written(status)));
    fwmgr::Listeners::VehicleSpeedStatus read;
    ASSERT_TRUE(fromJson(parse(written(status)), read));
    EXPECT_EQ(status, read);
    EXPECT_EQ("{vehicleSpeedInfo={Timestamp=7, Speed=1.5, Direction=true, Valid=false}}",
              printed(status));
    EXPECT_EQ("null", written(fwmgr::Listeners::LowFuelLevelStatus{}));
}

// ---- empty interfaces, statuses without fields, flag vectors and floats ----

TEST(ProbeEmpty, InterfacesWithoutSlotsAndZeroFieldStatusesAreGenerated) {
    EXPECT_EQ(0, mgr::Empty::OPERATION_COUNT);
    EXPECT_EQ(0, mgr::Empty::ATTRIBUTE_COUNT);
    // An interface without slots still has its wiring tables, which are empty, so loops over them
    // simply do nothing.
    EXPECT_TRUE(fake::EmptyWiring::operations().empty());
    EXPECT_TRUE(fake::EmptyWiring::attributes().empty());
    EmptyProxy emptyProxy;
    ZeroProxy zeroProxy;
    (void)emptyProxy;
    (void)zeroProxy;
    EXPECT_EQ("null", written(mgr::Zero::TickStatus{}));
    mgr::Zero::TickStatus tick;
    // Null must be accepted because that is what the writer gives for this status. An empty object
    // is taken as well, but an array is not.
    EXPECT_TRUE(fromJson(Json::Value(), tick));
    EXPECT_TRUE(fromJson(parse("{}"), tick));
    EXPECT_FALSE(fromJson(parse("[]"), tick));
}

TEST(ProbeEmpty, FlagVectorsAndFloatsTravelOverJson) {
    mgr::EmptyTypes::Flags flags;
    flags.flags = {true, false, true};
    // All the numbers are exact binary fractions, so the text shows no rounding and reading it
    // back gives equal floats.
    flags.ratio = 0.25f;
    flags.ratios = {1.5f, -2.0f};
    EXPECT_EQ(R"({"flags":[true,false,true],"ratio":0.25,"ratios":[1.5,-2.0]})", written(flags));
    sdk::EmptyTypes::Flags read;
    ASSERT_TRUE(fromJson(parse(written(flags)), read));
    EXPECT_EQ(toSdk(flags), read);
    // A number is not taken for a flag, not even 1 for true, and one bad element refuses the whole
    // record.
    EXPECT_FALSE(fromJson(parse(R"({"flags":[1],"ratio":0.25,"ratios":[]})"), read));
    // The printer uses the stream's format for floats and shows -2 where the JSON text has -2.0.
    EXPECT_EQ("{flags=[true, false, true], ratio=0.25, ratios=[1.5, -2]}", printed(flags));

    mgr::Zero::FlipArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"flags":[false,true],"gain":3})"), arg));
    // std::vector<bool> hands out proxy objects instead of references to bool, so a reader that
    // fills its elements through a bool& would not compile for it.
    EXPECT_EQ((std::vector<bool>{false, true}), arg.flags);
    // The gain was written as the integer 3, which a float field accepts.
    EXPECT_FLOAT_EQ(3.0f, arg.gain);
}

using ZeroWorld = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    qz::iface::adaptor::fcallcpp::com::quellor::navigation::ZeroProvider, fake::ZeroFakeServer,
    fake::ZeroRecordingListener>;

// Runs the in-process answers for Zero, so that its flag vectors are also passed through the
// adaptor without any JSON in between.
TEST(ProbeEmpty, FlagVectorsTravelInProcess) {
    qz::iface::adaptor::fcallcpp::testing::expectEveryAnswerReachesItsCallback<ZeroWorld,
                                                                               fake::ZeroWiring>(60);
}

// ---- sensitive fields ----

TEST(ProbeSensitive, PrintersShowStarsAndTheWireKeepsTheValue) {
    mgr::SensitiveTypes::Account account;
    account.user = "anna";
    account.accessToken = "t0k3n";
    account.phoneNumbers = {"+49 1", "+49 2"};
    // The list of numbers becomes a single group of stars, so not even its length can be seen. The
    // user name has no mark and is printed in full.
    EXPECT_EQ("{user=\"anna\", accessToken=***, phoneNumbers=***}", printed(account));
    mgr::Sensitive::VehicleStatus vehicle;
    vehicle.vin = "WVW123";
    vehicle.model = "m";
    EXPECT_EQ("{vin=***, model=\"m\"}", printed(vehicle));
    // The JSON text keeps the values, and the access token travels under the key "token", not
    // under its C++ name.
    EXPECT_EQ(parse(R"({"user": "anna", "token": "t0k3n", "phoneNumbers": ["+49 1", "+49 2"]})"),
              parse(written(account)));

    // The recording listener writes them down as stars as well.
    for (const auto& c : fake::SensitiveWiring::attributes()) {
        // Finding the text at position 0 means that the arguments begin with it; a find that fails
        // gives npos and does not match.
        EXPECT_EQ(0u, c.valueArguments.find("vin=***, model=")) << c.valueArguments;
    }
}

TEST(ProbeSensitive, LoggedMessagesCarryStarsInsteadOfTheValues) {
    using qz::iface::adaptor::jsonws::isSensitiveKey;
    using qz::iface::adaptor::jsonws::redacted;
    // The converters' module names its keys once it is linked.
    for (const char* key : {"token", "phoneNumbers", "vin"}) {
        // Keys are registered by their wire names, which is why accessToken, the C++ name of the
        // field sent as "token", is not among them.
        EXPECT_TRUE(isSensitiveKey(key)) << key;
    }
    EXPECT_FALSE(isSensitiveKey("accessToken"));
    EXPECT_FALSE(isSensitiveKey("user"));

    // The adjacent literals join into one text. It has the key "token" twice, once for the call
    // with the number 7 and once inside the account, and "vin" stands outside the account, so
    // secrets are looked for at different depths.
    const std::string request =
        R"({"type":"request","component":"PelliumBL","method":"com.quellor.navigation.Sensitive.)"
        R"(SignIn","token":7,"args":{"account":{"user":"anna","token":"t0k3n",)"
        R"("phoneNumbers":["+49 1"]},"vin":"WVW123"}})";
    const std::string logged = redacted(request);
    for (const char* secret : {"t0k3n", "+49 1", "WVW123"}) {
        // The whole text is searched, so a value that turned up under any other key would fail
        // here too.
        EXPECT_EQ(std::string::npos, logged.find(secret)) << logged;
    }
    const Json::Value shown = parse(logged);
    EXPECT_EQ(Json::Value(7), shown["token"]);  // the call's token is no secret
    EXPECT_EQ(Json::Value("***"), shown["args"]["account"]["token"]);
    // The array as a whole is replaced by one string, not element by element.
    EXPECT_EQ(Json::Value("***"), shown["args"]["account"]["phoneNumbers"]);
    EXPECT_EQ(Json::Value("anna"), shown["args"]["account"]["user"]);

    // Texts without secrets are shown as they came; broken ones naming a secret are withheld.
    const std::string plain = R"({"type":"request","args":{"user":"anna"}})";
    // The text must come back character for character, with its key order kept: "type" still
    // stands before "args".
    EXPECT_EQ(plain, redacted(plain));
    // The closing braces are missing, so the text cannot be parsed to find the value. What is
    // shown instead is left open; only the value must not appear.
    EXPECT_EQ(std::string::npos, redacted(R"({"args":{"vin":"WVW123")").find("WVW123"));
    // This text does not parse either, but it names no sensitive key and is therefore shown
    // unchanged.
    EXPECT_EQ("not json", redacted("not json"));
}

}  // namespace
