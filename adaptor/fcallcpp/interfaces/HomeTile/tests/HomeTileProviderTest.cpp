// HomeTile in process against the recording fake of the framework side: the generic suites
// walk both attributes; here the selected entry's coordinate reaches the host as the navigation
// coordinate record.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/HomeTileProvider.h"
#include "idl/testing/framework/HomeTile.h"

#include <gtest/gtest.h>

QZ_IN_PROCESS_PROVIDER_TESTS(framework, HomeTile);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, HomeTile);

TEST(HomeTileInProcess, SelectedEntryArrivesWithItsKindAndCoordinate) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    using SelectListItem = mgr::HomeTile::SelectListItemAttribute;
    world.client->subscribeSelectListItem();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, SelectListItem::INDEX));
    mgr::HomeTile::SelectListItemStatus status;
    status.listItemType = mgr::HomeTile::ListItemType::COMMUTE_WORK;
    status.coordinate.latitude = 35.5;
    status.coordinate.longitude = -139.25;
    world.server.push<SelectListItem>(status);
    ASSERT_TRUE(world.listener.waitFor("onSelectListItemUpdate"));
    EXPECT_EQ("listItemType=COMMUTE_WORK, coordinate={latitude=35.5, longitude=-139.25}",
              world.listener.events("onSelectListItemUpdate")[0].arguments);
    world.server.cancelAll<SelectListItem>();
    EXPECT_TRUE(world.listener.waitFor("onSelectListItemCancel"));
}

}  // namespace
