// DestinationMemory over JSON against a recording fake of the manager-side interface: the name
// table, the argument shapes the operations accept and refuse, and images in signals. The
// generic suites walk every operation and attribute of the provider and the facade.

#include "FacadeSuites.h"
#include "JsonProviderSuites.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/DestinationMemoryProvider.h"
#include "idl/jsonws/navigation/DestinationMemory.h"
#include "idl/testing/navigation/DestinationMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

QZ_JSON_PROVIDER_TESTS(navigation, DestinationMemory);
QZ_JSON_FACADE_TESTS(navigation, DestinationMemory);

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, DestinationMemory);

TEST(DestinationMemoryJson, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::DestinationMemoryWiring>(25, 12, "com.quellor.navigation.DestinationMemory");
}

// Whole reply texts: only GetVersion's result carries "args", and a refusal has no "description".
TEST(DestinationMemoryJson, ArgumentsAreIssuedOrRefusedAsInvalid) {
    Cases::expectIssuedOrRefused({
        {"GetVersion", "", true, Cases::DEFAULT_VERSION},
        {"RemoveEntryByPoiId", R"({"poiId":{"sourceId":255,"id":7}})", true},
        {"RemoveEntryByPoiId", R"({"poiId":{"sourceId":256,"id":7}})", false},
        {"StoreRouteB", R"({"routeId":1,"category":"FAVORITE_ROUTE"})", true},
        {"StoreRouteB", R"({"routeId":1,"category":"FAVOURITE_ROUTE"})", false},
        {"StoreRouteB", R"({"routeId":1,"category":0})", false},
        {"RemoveEntry", R"({"entryId":[]})", true},
        {"RemoveEntry", R"({"entryId":[1,2]})", true},
        {"RemoveEntry", R"({"entryId":5})", false},
        {"RemoveEntry", R"({"entryId":[1,"2"]})", false},
        {"RequestLastDeparture", "{}", true},
        {"RequestLastDeparture", R"("x")", false},
        {"RequestLastDestinationList",
         R"({"startIndex":0,"numElements":-1,"sortingAlgorithm":"UNSORTED","requestFilter":"ENTRY",)"
         R"("freeTextSearchString":""})",
         true},
        {"RequestLastDestinationList",
         R"({"startIndex":-1,"numElements":-1,"sortingAlgorithm":"UNSORTED","requestFilter":"ENTRY",)"
         R"("freeTextSearchString":""})",
         false},
    });
}

// A call that the manager lets go without an answer still gets its one reply.
TEST(DestinationMemoryJson, ACallTheManagerDropsIsAnsweredNotProcessedWithItsToken) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("GetVersion", ",\"token\":9"));
    ASSERT_EQ(1u, world.server.pendingCalls());
    EXPECT_TRUE(World::taken(queue).empty());
    world.server.dropAll();
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    const Json::Value reply = parse(replies[0]);
    EXPECT_EQ("error", reply["type"].asString());
    EXPECT_EQ("NotProcessed", reply["builtinError"].asString());
    EXPECT_EQ(9, reply["token"].asInt());
}

TEST(DestinationMemoryJson, ImagesLeaveWithoutTheirAddress) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.registration("EntryDetails", false));
    mgr::DestinationMemory::EntryDetailsStatus status;
    mgr::fillSample(status, 3);
    status.destinationMemoryEntry.attributes.userPoiIconData.imageDataPtr = 0x7f001234;
    world.server.push<mgr::DestinationMemory::EntryDetailsAttribute>(status);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(1u, replies.size());
    const Json::Value image =
        parse(replies[0])["args"]["destinationMemoryEntry"]["attributes"]["userPoiIconData"];
    ASSERT_TRUE(image.isObject());
    EXPECT_EQ(0u, image["imageDataPtr"].asUInt64());
    EXPECT_EQ(status.destinationMemoryEntry.attributes.userPoiIconData.imageDataBlob.size(),
              image["imageDataBlob"].size());
}

// An image from a peer is never handed over as shared memory, and its address is not taken.
TEST(DestinationMemoryJson, PeerImagesAreRefusedAsSharedMemoryAndLoseTheirAddress) {
    World world;
    auto queue = world.open();
    Json::Value attributes;
    ASSERT_TRUE(toJson(attributes, mgr::DestinationMemoryInfos::DestinationAttributesInfo{}));
    attributes["userPoiIconData"]["imageDataPtr"] = Json::UInt64(0x7f001234);
    struct Case {
        const char* transfer;
        bool issued;
    } cases[] = {{"BLOB", true}, {"FILE", true}, {"SHM", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        attributes["userPoiIconData"]["transfer"] = c.transfer;
        Json::Value args;
        args["entryId"] = 5;
        args["destinationAttributesInfo"] = attributes;
        world.receive(queue, world.request("ModifyEntryAttributes",
                                           ",\"args\":" + compact(args) + ",\"token\":1"));
        uint64_t address = 1;
        EXPECT_EQ(c.issued,
                  world.server.answer<mgr::DestinationMemory::ModifyEntryAttributesOperation>(
                      1, [&](mgr::DestinationMemory::ModifyEntryAttributesRecord& record) {
                          address = record.m_Argument.destinationAttributesInfo.userPoiIconData
                                        .imageDataPtr;
                          return true;
                      }));
        world.settle();
        const auto replies = World::taken(queue);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(c.issued, !parse(replies[0]).isMember("builtinError")) << replies[0];
        if (c.issued) {
            EXPECT_EQ(0u, address);
        }
    }
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
