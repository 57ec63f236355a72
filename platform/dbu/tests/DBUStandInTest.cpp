// The stand-in map-update library: configure and start as scripted (a vector without "DBU"
// first is refused), the update service only after a successful start, and its listeners
// told once that it is available.

#include "dbu/DBU.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
using DBUpdate = qz::sdk::com::quellor::pellium::dbupdate::DBUpdate;

struct Listener : DBUpdate::IListener {
    void onAvailable(DBUpdate*) override { ++available; }
    void onEventsPending(DBUpdate* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
    int available = 0;
};

TEST(DBUStandIn, StartsOnlyAfterAConfigurationItCanReadAndScriptedResultsWin) {
    const struct {
        const char* what;
        std::vector<const char*> argv;
        int configureResult;  // scripted; -1 for none
        int startResult;      // scripted; -1 for none
        int configured;
        int started;
    } cases[] = {
        {"the BL's vector", {"DBU", "--data=/x"}, -1, -1, 0, 0},
        {"no vector at all", {}, -1, -1, 15, 15},
        {"another first entry", {"other"}, -1, -1, 15, 15},
        {"configure refused by script", {"DBU"}, 3, -1, 3, 15},
        {"start refused by script", {"DBU"}, -1, 7, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control::reset();
        if (c.configureResult >= 0) control::setResult(control::Operation::DBU_CONFIGURE, c.configureResult);
        if (c.startResult >= 0) control::setResult(control::Operation::DBU_START, c.startResult);
        qz::sdk::DBULibrary* library = qz_sdk_createDBU();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->configure(static_cast<int>(c.argv.size()), c.argv.data()), c.configured);
        EXPECT_EQ(library->start(), c.started);
        EXPECT_EQ(library->getDBUpdate() != nullptr, c.started == 0);
        library->release();
        const std::vector<control::Call> calls = control::calls("DBULibrary");
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1].operation, "configure");
        EXPECT_EQ(calls[1].arguments.size(), c.argv.size());
    }
}

TEST(DBUStandIn, ListenersOfTheServiceHearOnceThatItIsAvailable) {
    control::reset();
    qz::sdk::DBULibrary* library = qz_sdk_createDBU();
    const char* const argv[] = {"DBU"};
    ASSERT_EQ(library->configure(1, argv), 0);
    ASSERT_EQ(library->start(), 0);
    DBUpdate* service = library->getDBUpdate();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(library->getDBUpdate(), service) << "one service object";
    Listener listener;
    EXPECT_TRUE(service->addListener(&listener));
    EXPECT_FALSE(service->addListener(&listener)) << "added twice";
    EXPECT_FALSE(service->addListener(nullptr));
    EXPECT_EQ(listener.available, 1);
    EXPECT_TRUE(service->removeListener(&listener));
    EXPECT_FALSE(service->removeListener(&listener));
    EXPECT_FALSE(service->dispatchEvents(&listener)) << "nothing for a removed listener";
    library->stop();
    library->release();
}

}  // namespace
