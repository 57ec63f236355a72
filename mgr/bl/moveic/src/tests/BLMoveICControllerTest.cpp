// The highway entry/exit controller against the stand-in engine's motorway, on the main
// manager's agent as the main manager runs it: a started input lists the interchanges along the
// route where the car can enter and leave the motorway, in route order, with the first entry
// and the last exit as the default pair; pages, selections and highlights follow the lists; a
// changed route searches again; what cannot be done is answered with an error. Where the road
// book's scan of the guided route knows its first entry and last exit, they are the default.

#include "moveic/BLMoveICController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "log/Context.h"
#include "qztest/Agents.h"
#include "qztest/Answers.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::moveic::BLMoveICController;
using Extension = navigation::RouteInfosExtension;
using Direction = BLMoveICController::Direction;
using Points = std::vector<BLMoveICController::PoiCoordinate>;
using qztest::answers;
using qztest::recordAnswer;

const int RESULT = Extension::StartHighwayEntryExitRecord::STATUS_RESULT;
const int ERROR = Extension::StartHighwayEntryExitRecord::STATUS_ERROR;
const Direction ENTRY = Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY;
const Direction EXIT = Direction::HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT;
// From the BL's default vehicle position in Ulm to Munich, and from Augsburg to Munich.
const Points kUlmToMunich{{48.3984, 9.9916}, {48.1372, 11.6000}};
const Points kAugsburgToMunich{{48.2600, 10.8500}, {48.1372, 11.6000}};
// The last few kilometres into Munich: Muenchen-Obermenzing is the one interchange along them.
const Points kObermenzingToMunich{{48.1555, 11.4874}, {48.1372, 11.6000}};

class MoveICControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<pellium::poi::POISearch>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::location::Location>(control::Availability::AVAILABLE);
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            m_controller.reset(new BLMoveICController(qz::core::ResourcesBinder(&m_model, m_main),
                                                      &m_factory, nullptr));
            m_controller->setRouteSource([this](Points& points) {
                points = m_route;
                return !m_route.empty();
            });
            m_controller->setRouteEndsSource([this](std::vector<uint8_t>& entry, std::vector<uint8_t>& exit) {
                entry.assign(m_ends.first.begin(), m_ends.first.end());
                exit.assign(m_ends.second.begin(), m_ends.second.end());
            });
            m_controller->signInHighwayDefaultEntryExitElementInfo(m_pair.registration());
            m_controller->signInHighwayEntryExitElementInfos(m_pages.registration());
            m_controller->start();
        });
    }

    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->stop(0); });
        m_agents.stop();
        m_controller.reset();
        releaseEngine();
    }

    template <class Record>
    int call(void (Extension::*slot)(Extension::Call<Record>),
             std::function<void(Record&)> fill = {}) {
        int status = -1;
        onMain([&] { status = issue(slot, fill); });
        return status;
    }
    // On the main agent.
    template <class Record>
    int issue(void (Extension::*slot)(Extension::Call<Record>), std::function<void(Record&)> fill) {
        Record record;
        record.m_Routine = &recordAnswer<Record>;
        if (fill) fill(record);
        answers().clear();
        (static_cast<Extension&>(*m_controller).*slot)(Extension::Call<Record>(&record));
        return answers().empty() ? -1 : answers().back();
    }

    // Started once the engine is connected; the pair the search gave.
    std::pair<std::string, std::string> startInput() {
        std::size_t before = 0;
        onMain([&] { before = pairs().size(); });
        EXPECT_TRUE(waitOnMain([this] {
            return issue<Extension::StartHighwayEntryExitRecord>(&Extension::StartHighwayEntryExit,
                                                                 {}) == RESULT;
        }));
        EXPECT_TRUE(waitOnMain([&] { return pairs().size() > before; }));
        return lastPair();
    }

    std::pair<std::string, std::string> lastPair() {
        std::pair<std::string, std::string> pair;
        onMain([&] {
            const auto list = pairs();
            if (!list.empty()) pair = list.back();
        });
        return pair;
    }

    // On the main agent.
    std::vector<std::pair<std::string, std::string>> pairs() {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& v : m_pair.values())
            list.emplace_back(v.highwayDefaultEntryExitElementInfo.nameOfEntryElement,
                              v.highwayDefaultEntryExitElementInfo.nameOfExitElement);
        return list;
    }

    int request(Direction direction, std::uint32_t start, std::uint32_t count) {
        return call<Extension::RequestHighwayEntryExitListRecord>(
            &Extension::RequestHighwayEntryExitList,
            [=](Extension::RequestHighwayEntryExitListRecord& r) {
                r.m_Argument.direction = direction;
                r.m_Argument.startIndex = start;
                r.m_Argument.numOfElements = count;
            });
    }
    int select(Direction direction, std::uint32_t index) {
        return call<Extension::SelectHighwayEntryExitElementRecord>(
            &Extension::SelectHighwayEntryExitElement,
            [=](Extension::SelectHighwayEntryExitElementRecord& r) {
                r.m_Argument.direction = direction;
                r.m_Argument.idx = index;
            });
    }
    int highlight(Direction direction, std::uint32_t index) {
        return call<Extension::HighlightHighwayEntryExitElementRecord>(
            &Extension::HighlightHighwayEntryExitElement,
            [=](Extension::HighlightHighwayEntryExitElementRecord& r) {
                r.m_Argument.direction = direction;
                r.m_Argument.idx = index;
            });
    }

    // The last page: total, default index, then index and name ("*" for a junction) per
    // element.
    std::string lastPage() {
        std::string text;
        onMain([&] { text = pageText(); });
        return text;
    }
    // On the main agent.
    std::string pageText() {
        const auto values = m_pages.values();
        if (values.empty()) return "";
        const auto& infos = values.back().highwayEntryExitElementInfos;
        std::string text = std::to_string(infos.totalNumberOfElements) + " default " +
                           std::to_string(infos.defaultElementIndex) + ":";
        for (const auto& e : infos.highwayEntryExitListElements)
            text += " " + std::to_string(e.indexInCompleteList) + " " + e.nameOfElement +
                    (e.isConfluent ? "*" : "");
        return text;
    }

    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    std::unique_ptr<BLMoveICController> m_controller;
    Points m_route = kUlmToMunich;
    // The location ids of the scan's first entry and last exit (the stand-in's are the names).
    std::pair<std::string, std::string> m_ends;
    qztest::AttributeProbe<Extension::HighwayDefaultEntryExitElementInfoRecord> m_pair;
    qztest::AttributeProbe<Extension::HighwayEntryExitElementInfosRecord> m_pages;
};

TEST_F(MoveICControllerTest, StartListsTheRouteInterchangesWithTheFirstEntryAndLastExit) {
    // Before any input the pair is empty.
    onMain([this] { EXPECT_EQ(1u, pairs().size()); });
    EXPECT_EQ(std::make_pair(std::string(), std::string()), lastPair());
    EXPECT_EQ(std::make_pair(std::string("Ulm-Ost"), std::string("Muenchen-Obermenzing")),
              startInput());
    // Odelzhausen has no exit and Sulzemoos no entry; junctions are marked.
    const struct {
        Direction direction;
        std::uint32_t start;
        std::uint32_t count;
        const char* expected;
    } pages[] = {
        {ENTRY, 0, 3, "12 default 0: 0 Ulm-Ost 1 Elchingen* 2 Leipheim"},
        {ENTRY, 8, 3, "12 default 0: 8 Dasing 9 Odelzhausen 10 Muenchen-West*"},
        {EXIT, 8, 10, "12 default 11: 8 Dasing 9 Sulzemoos 10 Muenchen-West* 11 Muenchen-Obermenzing"},
        {EXIT, 12, 5, "12 default 11:"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.expected);
        EXPECT_EQ(RESULT, request(p.direction, p.start, p.count));
        EXPECT_EQ(p.expected, lastPage());
    }
    EXPECT_EQ(ERROR, request(EXIT, 13, 5));
    EXPECT_EQ(ERROR, request(static_cast<Direction>(7), 0, 5));

    // A page asked for while the engine searches comes once the lists are in.
    onMain([this] {
        EXPECT_EQ(RESULT, issue<Extension::StartHighwayEntryExitRecord>(
                              &Extension::StartHighwayEntryExit, {}));
        EXPECT_EQ(RESULT, issue<Extension::RequestHighwayEntryExitListRecord>(
                              &Extension::RequestHighwayEntryExitList,
                              [](Extension::RequestHighwayEntryExitListRecord& r) {
                                  r.m_Argument.direction = EXIT;
                                  r.m_Argument.numOfElements = 1;
                              }));
    });
    EXPECT_TRUE(waitOnMain([this] { return pageText() == "12 default 11: 0 Ulm-Ost"; }));
}

TEST_F(MoveICControllerTest, SelectionsKeepTheEntryBeforeTheExit) {
    startInput();
    ASSERT_EQ(RESULT, request(EXIT, 6, 2));
    const struct {
        Direction direction;
        std::uint32_t index;
        int status;
        const char* entry;
        const char* exit;
    } cases[] = {
        {EXIT, 7, RESULT, "Ulm-Ost", "Augsburg-Ost"},
        // Not before the exit: Augsburg-Ost itself, and Munich.
        {ENTRY, 7, ERROR, "Ulm-Ost", "Augsburg-Ost"},
        {ENTRY, 11, ERROR, "Ulm-Ost", "Augsburg-Ost"},
        {ENTRY, 6, RESULT, "Augsburg-West", "Augsburg-Ost"},
        {EXIT, 5, ERROR, "Augsburg-West", "Augsburg-Ost"},
        {EXIT, 12, ERROR, "Augsburg-West", "Augsburg-Ost"},
        {static_cast<Direction>(7), 0, ERROR, "Augsburg-West", "Augsburg-Ost"},
        {EXIT, 11, RESULT, "Augsburg-West", "Muenchen-Obermenzing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index));
        EXPECT_EQ(c.status, select(c.direction, c.index));
        EXPECT_EQ(std::make_pair(std::string(c.entry), std::string(c.exit)), lastPair());
    }
    // The exit page shown follows the choice.
    EXPECT_EQ("12 default 11: 6 Augsburg-West 7 Augsburg-Ost", lastPage());
}

TEST_F(MoveICControllerTest, TheMapReadsThePositionsOfTheHighlightedList) {
    startInput();
    ASSERT_EQ(RESULT, highlight(EXIT, 9));
    onMain([this] {
        qztest::LogCapture log;
        const auto sulzemoos = m_controller->getCoordinateByIndex(9);
        ASSERT_TRUE(sulzemoos.has_value());
        EXPECT_NEAR(48.1921, sulzemoos->getLatitude(), 1e-6);
        EXPECT_NEAR(11.2622, sulzemoos->getLongitude(), 1e-6);
        EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "getCoordinateByIndex index = [9]"));
        for (int index : {-1, 12}) {
            EXPECT_FALSE(m_controller->getCoordinateByIndex(index).has_value());
        }
        EXPECT_TRUE(log.has(qz::base::log::LEVEL_WARN,
                            "Error: can't not find pos with invalid index"));
    });
    // In the entry list index 9 is Odelzhausen.
    ASSERT_EQ(RESULT, highlight(ENTRY, 9));
    onMain([this] {
        const auto odelzhausen = m_controller->getCoordinateByIndex(9);
        ASSERT_TRUE(odelzhausen.has_value());
        EXPECT_NEAR(11.1496, odelzhausen->getLongitude(), 1e-6);
    });
    EXPECT_EQ(ERROR, highlight(ENTRY, 12));
}

TEST_F(MoveICControllerTest, RoutesAndFailuresDecideWhatThereIsToList) {
    // Nothing to page, select or highlight before a start.
    EXPECT_EQ(ERROR, request(ENTRY, 0, 5));
    EXPECT_EQ(ERROR, select(ENTRY, 0));
    EXPECT_EQ(ERROR, highlight(ENTRY, 0));
    // A new route searches again; no route ends the lists.
    startInput();
    onMain([this] {
        m_route = kAugsburgToMunich;
        m_controller->routeChanged();
    });
    EXPECT_TRUE(waitOnMain([this] {
        return pairs().back() ==
               std::make_pair(std::string("Augsburg-Ost"), std::string("Muenchen-Obermenzing"));
    }));
    onMain([this] {
        m_route.clear();
        m_controller->routeChanged();
    });
    EXPECT_EQ(std::make_pair(std::string(), std::string()), lastPair());
    EXPECT_EQ(ERROR, call<Extension::StartHighwayEntryExitRecord>(&Extension::StartHighwayEntryExit));

    // The engine failing leaves the lists empty.
    onMain([this] { m_route = kUlmToMunich; });
    control::scriptReply<pellium::poi::POISearch>(
        "SearchInterchangesAlongRoute",
        [](pellium::poi::POISearch::IListener& l, pellium::Ticket t) {
            l.onSearchInterchangesAlongRouteError(t);
        });
    qztest::LogCapture log;
    ASSERT_EQ(RESULT, call<Extension::StartHighwayEntryExitRecord>(&Extension::StartHighwayEntryExit));
    EXPECT_TRUE(waitOnMain([&] {
        return log.has(qz::base::log::LEVEL_ERROR, "<- PL onSearchInterchangesAlongRouteError");
    }));
    EXPECT_EQ(RESULT, request(ENTRY, 0, 5));
    EXPECT_EQ("0 default 0:", lastPage());
    EXPECT_EQ(ERROR, select(ENTRY, 0));

    // Stopping empties the pair and the page.
    ASSERT_EQ(std::make_pair(std::string("Ulm-Ost"), std::string("Muenchen-Obermenzing")),
              startInput());
    ASSERT_EQ(RESULT, request(ENTRY, 0, 1));
    EXPECT_EQ(RESULT, call<Extension::StopHighwayEntryExitRecord>(&Extension::StopHighwayEntryExit));
    EXPECT_EQ(std::make_pair(std::string(), std::string()), lastPair());
    EXPECT_EQ("0 default 0:", lastPage());
    EXPECT_EQ(ERROR, request(ENTRY, 0, 5));
}

TEST_F(MoveICControllerTest, TheRoadBooksFirstEntryAndLastExitAreTheDefaultPair) {
    using Pair = std::pair<std::string, std::string>;
    const Pair searched{"Ulm-Ost", "Muenchen-Obermenzing"};
    struct Case {
        const char* what;
        Pair ends;
        Pair expected;
        const char* logged;  // what shows the scan was taken up (or not)
        Points route;        // what the search looks along
    };
    const std::vector<Case> cases{
        {"both ends", {"Leipheim", "Dasing"}, {"Leipheim", "Dasing"}, nullptr, kUlmToMunich},
        {"only an exit", {"", "Augsburg-Ost"}, {"Ulm-Ost", "Augsburg-Ost"}, nullptr, kUlmToMunich},
        {"the exit before the entry", {"Dasing", "Leipheim"}, searched,
         "the scan's first entry does not lie before its last exit: the default pair stays",
         kUlmToMunich},
        {"an id the engine cannot name", {"Nowhere", ""}, searched, "<- PL onResolveLocationIdError",
         kUlmToMunich},
        {"nothing scanned", {"", ""}, searched, nullptr, kUlmToMunich},
        // The search looks from the car on, which is past the route's first entry: it lists the
        // last interchange alone, as the first entry and the last exit.
        {"the first entry behind the car", {"Ulm-Ost", "Muenchen-Obermenzing"},
         {"Ulm-Ost", "Muenchen-Obermenzing"}, nullptr, kObermenzingToMunich},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onMain([&] {
            m_ends = c.ends;
            m_route = c.route;
        });
        qztest::LogCapture log;
        startInput();
        if (c.logged != nullptr) {
            EXPECT_TRUE(waitOnMain([&] { return log.has(qz::base::log::LEVEL_DEBUG, c.logged) ||
                                                log.has(qz::base::log::LEVEL_WARN, c.logged) ||
                                                log.has(qz::base::log::LEVEL_ERROR, c.logged); }));
        }
        EXPECT_TRUE(waitOnMain([&] { return pairs().back() == c.expected; })) << lastPair().first;
        EXPECT_EQ(RESULT, call<Extension::StopHighwayEntryExitRecord>(&Extension::StopHighwayEntryExit));
    }

    // A scan that ends while the input runs moves the default, and the page shown with it;
    // once the HMI chose, a later scan leaves the choice alone.
    onMain([&] {
        m_ends = {};
        m_route = kUlmToMunich;
    });
    startInput();
    ASSERT_EQ(RESULT, request(EXIT, 8, 1));
    onMain([&] {
        m_ends = {"Burgau", "Dasing"};
        m_controller->routeScanFinished();
    });
    EXPECT_TRUE(waitOnMain([&] { return pairs().back() == Pair("Burgau", "Dasing"); }));
    EXPECT_EQ("12 default 8: 8 Dasing", lastPage());
    ASSERT_EQ(RESULT, select(EXIT, 9));
    qztest::LogCapture log;
    onMain([&] {
        m_ends = {"Leipheim", "Augsburg-Ost"};
        m_controller->routeScanFinished();
    });
    EXPECT_TRUE(waitOnMain([&] {
        return log.has(qz::base::log::LEVEL_DEBUG, "<- PL onResolveLocationId: the route's last exit is Augsburg-Ost");
    }));
    EXPECT_EQ(Pair("Burgau", "Sulzemoos"), lastPair());
    // No route: no pair, whatever the last scan found.
    onMain([&] {
        m_route.clear();
        m_controller->routeChanged();
    });
    EXPECT_TRUE(qztest::settle(m_main));
    EXPECT_EQ(Pair(), lastPair());
}

}  // namespace
