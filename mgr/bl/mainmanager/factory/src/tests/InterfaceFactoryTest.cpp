// The interface factory against the stand-in engine, positioning and window-manager libraries:
// what every operation does with and without the objects start-up hands over, read back from
// the stand-ins' journal.

#include "mainmanager/CInterfaceFactory.h"

#include "core/Memory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "positioning/Positioning.h"
#include "window/WindowManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::main::IInterfaceFactory;
using control::Operation;
using qz::sdk::Pellium;
using Strings = std::vector<std::string>;

template <class T>
CInterfaceFactory::Handle<T> handle(T* object) {
    return CInterfaceFactory::Handle<T>(object, &qz::core::memory::control::none::shared());
}

// Each getter of the interface beside the engine client's own getter of the same service.
struct Getter {
    const char* name;
    const void* (*fromFactory)(IInterfaceFactory&);
    const void* (*fromClient)(Pellium&);
};

// clang-format off
#define QZ_GETTER(getter)                                                       \
    Getter{#getter,                                                             \
           [](IInterfaceFactory& f) -> const void* { return f.getter(); },      \
           [](Pellium& c) -> const void* { return c.getter(); }}
// clang-format on

const Getter kGetters[] = {
    QZ_GETTER(getMapViewerSession),
    QZ_GETTER(getMapViewerControl),
    QZ_GETTER(getLocationInput),
    QZ_GETTER(getLocation),
    QZ_GETTER(getRouting),
    QZ_GETTER(getMpdConsumer),
    QZ_GETTER(getGuidance),
    QZ_GETTER(getGuidanceExported),
    QZ_GETTER(getRoadbook),
    QZ_GETTER(getGuidanceViewer),
    QZ_GETTER(getToll),
    QZ_GETTER(getTIControl),
    QZ_GETTER(getStreetView),
    QZ_GETTER(getDynamicParkingDescription),
    QZ_GETTER(getTrafficMessages),
    QZ_GETTER(getVicsControl),
    QZ_GETTER(getVicsL1L2),
    QZ_GETTER(getDSSSService),
    QZ_GETTER(getPOISearch),
    QZ_GETTER(getPositioning),
    QZ_GETTER(getPositionDemoControl),
    QZ_GETTER(getPosInput),
    QZ_GETTER(getFreeTextSearch),
    QZ_GETTER(getConfiguration),
    QZ_GETTER(getSession),
    QZ_GETTER(getBlocking),
    QZ_GETTER(getAdasBranch),
    QZ_GETTER(getAdasTraffic),
    QZ_GETTER(getDeststorage),
    QZ_GETTER(getWarning),
    QZ_GETTER(getLearning),
    QZ_GETTER(getPersonalPoi),
};

#undef QZ_GETTER

class InterfaceFactory : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        clearHolders();
    }
    void TearDown() override {
        clearHolders();
        for (qz::sdk::WindowManager* w : m_windowManagers) w->release();
        for (qz::sdk::Positioning* p : m_positionings) p->release();
        for (qz::sdk::PelliumClient* c : m_clients) c->release();
        control::reset();
    }
    static void clearHolders() {
        CInterfaceFactory::setPelliumClient({});
        CInterfaceFactory::setPositioning({});
        CInterfaceFactory::setWindowManager({});
    }

    qz::sdk::PelliumClient* newClient() {
        m_clients.push_back(qz_sdk_createPelliumClient());
        return m_clients.back();
    }
    qz::sdk::Positioning* newPositioning() {
        m_positionings.push_back(qz_sdk_createPositioning());
        return m_positionings.back();
    }
    qz::sdk::WindowManager* newWindowManager(qz::sdk::PelliumClient* client) {
        m_windowManagers.push_back(qz_sdk_createWindowManager(client));
        return m_windowManagers.back();
    }
    static std::size_t callsOf(const char* object) { return control::calls(object).size(); }

    // Opaque objects the factory only passes on.
    pellium::common::Persistence* persistence() {
        return reinterpret_cast<pellium::common::Persistence*>(&m_persistenceMarker);
    }
    pellium::tts::TtsEngine* ttsEngine() {
        return reinterpret_cast<pellium::tts::TtsEngine*>(&m_ttsMarker);
    }

    CInterfaceFactory m_factory;
    std::vector<qz::sdk::PelliumClient*> m_clients;
    std::vector<qz::sdk::Positioning*> m_positionings;
    std::vector<qz::sdk::WindowManager*> m_windowManagers;
    int m_persistenceMarker = 0;
    int m_ttsMarker = 0;
};

TEST_F(InterfaceFactory, WithoutObjectsEveryOperationAnswersEmptyAndCallsNothing) {
    EXPECT_FALSE(m_factory.getPelliumClient());
    EXPECT_FALSE(m_factory.getWindowManager());
    for (const Getter& g : kGetters) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.fromFactory(m_factory), nullptr);
    }
    EXPECT_FALSE(m_factory.setPersistenceProvider(persistence()));
    EXPECT_FALSE(m_factory.setTtsEngine(ttsEngine()));
    EXPECT_FALSE(m_factory.setTtsEngine(nullptr));
    EXPECT_EQ(m_factory.resizeWindow("main", {0, 0}), -98);
    EXPECT_EQ(m_factory.resizeWindow("main", {0, 0}), IInterfaceFactory::NO_WINDOW_MANAGER);
    m_factory.setPositioningPersistence(persistence());
    EXPECT_TRUE(control::calls().empty());
}

TEST_F(InterfaceFactory, GettersHandOutTheEngineClientsOwnServices) {
    qz::sdk::PelliumClient* client = newClient();
    CInterfaceFactory::setPelliumClient(handle(client));
    EXPECT_EQ(m_factory.getPelliumClient().get(), client);
    EXPECT_EQ(CInterfaceFactory().getPelliumClient().get(), client) << "no state in the object";
    EXPECT_FALSE(m_factory.getWindowManager()) << "set apart from the engine client";
    for (const Getter& g : kGetters) {
        SCOPED_TRACE(g.name);
        const void* service = g.fromFactory(m_factory);
        EXPECT_NE(service, nullptr);
        EXPECT_EQ(service, g.fromClient(*client));
    }
}

TEST_F(InterfaceFactory, PersistenceIsConfirmedOnlyWhenTheEngineTookIt) {
    struct Case {
        const char* name;
        int setResult;
        int confirmResult;
        bool expected;
        Strings operations;
    };
    const Case cases[] = {
        {"taken and confirmed", 1, 1, true, {"setPersistence", "confirmPersistence"}},
        {"refused", 0, 1, false, {"setPersistence"}},
        {"taken, confirmation refused", 1, 0, false, {"setPersistence", "confirmPersistence"}},
    };
    CInterfaceFactory::setPelliumClient(handle(newClient()));
    const std::string argument = control::pointerText(persistence());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control::reset();
        control::setResult(Operation::SET_PERSISTENCE, c.setResult);
        control::setResult(Operation::CONFIRM_PERSISTENCE, c.confirmResult);
        EXPECT_EQ(m_factory.setPersistenceProvider(persistence()), c.expected);
        EXPECT_EQ(control::operations("PelliumClient"), c.operations);
        for (const control::Call& call : control::calls("PelliumClient")) {
            EXPECT_EQ(call.arguments, Strings{argument}) << call.operation;
        }
    }
}

TEST_F(InterfaceFactory, SpeechOutputGoesToTheEngineWithItsAnswer) {
    CInterfaceFactory::setPelliumClient(handle(newClient()));
    pellium::tts::TtsEngine* const engines[] = {ttsEngine(), nullptr};
    for (int result : {1, 0}) {
        for (pellium::tts::TtsEngine* engine : engines) {
            SCOPED_TRACE(std::to_string(result) + " " + control::pointerText(engine));
            control::reset();
            control::setResult(Operation::SET_TTS_ENGINE, result);
            EXPECT_EQ(m_factory.setTtsEngine(engine), result != 0);
            const std::vector<control::Call> calls = control::calls("PelliumClient");
            ASSERT_EQ(calls.size(), 1U);
            EXPECT_EQ(calls[0].operation, "setTtsEngine");
            EXPECT_EQ(calls[0].arguments, Strings{control::pointerText(engine)});
        }
    }
}

TEST_F(InterfaceFactory, ResizeWindowPlacesTheNamedWindowAndGivesItsResult) {
    qz::sdk::PelliumClient* client = newClient();
    CInterfaceFactory::setPelliumClient(handle(client));
    control::reset();
    EXPECT_EQ(m_factory.resizeWindow("main", {0, 0}), -98) << "an engine client is not enough";
    EXPECT_TRUE(control::calls("PelliumClient").empty());

    CInterfaceFactory::setWindowManager(handle(newWindowManager(client)));
    control::reset();
    EXPECT_EQ(m_factory.resizeWindow("main", {0, 0}), 0);
    control::setResult(Operation::WINDOW_PLACE, 7);
    EXPECT_EQ(m_factory.resizeWindow("cluster", {1920, -4}), 7);
    const std::vector<control::Call> calls = control::calls("WindowManager");
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].operation, "placeWindow");
    EXPECT_EQ(calls[0].arguments, (Strings{"main", "0", "0", "0"}));
    EXPECT_EQ(calls[1].arguments, (Strings{"cluster", "1920", "-4", "0"}));
}

TEST_F(InterfaceFactory, PositioningPersistenceReachesOnlyASetPositioningClient) {
    CInterfaceFactory::setPelliumClient(handle(newClient()));
    control::reset();
    m_factory.setPositioningPersistence(persistence());
    EXPECT_TRUE(control::calls().empty());

    CInterfaceFactory::setPositioning(handle(newPositioning()));
    control::reset();
    control::setResult(Operation::POSITIONING_SET_PERSISTENCE, 0);  // its answer is not used
    m_factory.setPositioningPersistence(persistence());
    const std::vector<control::Call> calls = control::calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].object, "Positioning");
    EXPECT_EQ(calls[0].operation, "setPersistence");
    EXPECT_EQ(calls[0].arguments, Strings{control::pointerText(persistence())});
}

TEST_F(InterfaceFactory, ReplacingAHolderLeavesTheFirstObjectAliveAndUntouched) {
    qz::sdk::PelliumClient* first = newClient();
    qz::sdk::PelliumClient* second = newClient();
    qz::sdk::Positioning* firstPositioning = newPositioning();
    qz::sdk::Positioning* secondPositioning = newPositioning();
    qz::sdk::WindowManager* firstWindows = newWindowManager(first);
    qz::sdk::WindowManager* secondWindows = newWindowManager(second);
    CInterfaceFactory::setPelliumClient(handle(first));
    CInterfaceFactory::setPositioning(handle(firstPositioning));
    CInterfaceFactory::setWindowManager(handle(firstWindows));
    control::reset();

    CInterfaceFactory::setPelliumClient(handle(second));
    CInterfaceFactory::setPositioning(handle(secondPositioning));
    CInterfaceFactory::setWindowManager(handle(secondWindows));
    clearHolders();
    CInterfaceFactory::setPelliumClient(handle(second));
    EXPECT_TRUE(control::calls().empty()) << "no release, no stop";
    EXPECT_EQ(m_factory.getPelliumClient().get(), second);
    EXPECT_FALSE(CInterfaceFactory::getPositioningClient());

    // The replaced objects still answer.
    EXPECT_EQ(first->qz_pellium_load(), 0);
    EXPECT_EQ(firstWindows->placeWindow("main", {0, 0}, 0), 0);
    EXPECT_EQ(firstPositioning->activate(), 0);
    EXPECT_EQ(control::calls().size(), 3U);
}

}  // namespace
