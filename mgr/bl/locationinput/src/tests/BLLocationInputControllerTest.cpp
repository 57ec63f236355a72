// The location input controller against the stand-in engine, on the main manager's agent as
// the main manager runs it: an address entered element by element with the speller's next
// valid characters, element lists with their starting letters, undo, the hand-over of the
// entered address as the current location, the speller's editing keys, calls without an
// engine session, and the operations answered without being served.

#include "lifecycle/FakeConfiguration.h"
#include "locationinput/BLLocationInputController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/testing/StandInEngineTest.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/ManualTimers.h"
#include "qztest/Answers.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
namespace LocationInfos = navigation::LocationInfos;
using bl::mgr::locationinput::BLLocationInputController;
using bl::mgr::main::CInterfaceFactory;
using LocationInput = navigation::LocationInput;
using Category = LocationInfos::AddressCategory;

// Both codes come from the version record but are compared with the status of the other operations
// too, so the tests rely on the interface's records numbering these two outcomes alike.
const int RESULT = LocationInput::GetVersionRecord::STATUS_RESULT;
const int ERROR = LocationInput::GetVersionRecord::STATUS_ERROR;

template <class Record>
using Probe = qztest::AttributeProbe<Record>;

using qztest::answers;
using qztest::recordAnswer;

// A destination memory that knows one entry.
class OneEntryMemory : public bl::mgr::dm::IBLDestinationMemory {
public:
    static constexpr std::uint64_t kKnownId = 0x0100000000000007ULL;
    // An unknown id returns false before `location` is touched. The test of the stored entries
    // depends on this when it asks for kKnownId + 1 and expects the controller to keep the
    // location it had.
    bool getStoredDestination(std::uint64_t id, bl::mgr::common::BLLocation& location) override {
        if (id != kKnownId) return false;
        location = bl::mgr::common::BLLocation("Home", 51.5238, -0.1585);
        return true;
    }
    // The stores drop what they are given and the remaining lookups report nothing found. A test
    // that needs to read something back from the memory has to extend this class first.
    void storeLastDestination(const bl::mgr::common::BLLocation&) override {}
    void storeHomeDestination(const bl::mgr::common::BLLocation&) override {}
    void storeFavouriteDestination(const bl::mgr::common::BLLocation&) override {}
    void storeLastRoute(const std::vector<bl::mgr::common::BLLocation>&) override {}
    void storeLastRoute(const bl::mgr::common::BLRoute&) override {}
    void setNumberOfWaypointsReached(std::uint32_t) override {}
    bool getStoredRoutePoints(std::uint64_t, bl::mgr::common::BLRoute&, bl::mgr::route::LocalRouteSettings&, bool) override {
        return false;
    }
    bool getLastDepartureLocation(qz::nav::geo::GeoPos&) const override { return false; }
    bool getAddressbookEntryByIndex(std::uint32_t, DestinationEntry&) override { return false; }
    bool getSound(std::uint64_t,
                  qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos::DestinationMemorySound&,
                  std::string&) override {
        return false;
    }
    void requestMapIconList(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) override {}
};

// Fixture that owns the controller, the models it is built on and one probe per published
// attribute. The controller lives on the main agent, so tests touch it only inside onMain or
// waitOnMain. Engine answers arrive later than the call that caused them, hence the pattern used
// throughout: note a count, make the call, check its status, then wait for the published value.
class LocationInputControllerTest : public bltest::StandInEngineTest {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<pellium::addr::LocationInput>(control::Availability::AVAILABLE);
        // A fatal assertion inside a helper ends only that helper. The wrapper ends SetUp as well,
        // so no controller is built when the engine did not start; m_controller then stays null,
        // which TearDown checks for.
        ASSERT_NO_FATAL_FAILURE(startEngine());
        onMain([this] {
            // The controller is given the addresses of m_model, m_factory and m_memory and so must
            // be gone before they are. The last argument is the configuration: null here, while
            // the test of the Japanese starting letters builds controllers of its own with a
            // FakeConfiguration.
            m_controller.reset(new BLLocationInputController(
                qz::core::ResourcesBinder(&m_model, m_main), &m_factory, nullptr, &m_memory,
                nullptr));
            // Signing in happens before any test starts the controller, so values published during
            // the start are recorded too. Tests that never start it and call its handlers directly
            // also read their results from these probes.
            m_controller->signInFormBasedAddressInputInfo(m_info.registration());
            m_controller->signInAddressSpellerInfo(m_speller.registration());
            m_controller->signInAddressElements(m_elements.registration());
            m_controller->signInCurrentLocationString(m_current.registration());
            m_controller->signInLocationDetails(m_details.registration());
        });
    }

    void TearDown() override {
        // The order matters: the controller is stopped on its own agent, then the agents end so
        // that no job can still reach it, then it is freed, and the engine goes last. After the
        // test that stops the controller itself this is a second stop(0), so stop has to bear
        // being repeated.
        if (m_controller) onMain([this] { m_controller->stop(0); });
        m_agents.stop();
        m_controller.reset();
        releaseEngine();
    }

    // The session handle is passed on before start, within the same job. Zero stands for no
    // session: startController(0) still waits for operation state 3, so the controller comes up
    // without a session and only the requests that need one fail. The assertion at the end leaves
    // only this helper, so a test that must not go on wraps the call in ASSERT_NO_FATAL_FAILURE.
    void startController(std::uint8_t session = 1) {
        onMain([this, session] {
            m_controller->onSessionHandleChanged(session);
            m_controller->start();
        });
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
    }

    // Makes one service call and returns its status. The record is built, filled and passed to the
    // slot in a single job on the main agent, and the status is the last one recordAnswer noted by
    // the time the slot returns. An operation that completed its call only later would give -1
    // here, so a RESULT also shows that the call was answered at once.
    template <class Record>
    int call(void (LocationInput::*slot)(LocationInput::Call<Record>),
             std::function<void(Record&)> fill = {}, Record* out = nullptr) {
        int status = -1;
        onMain([&] {
            Record record;
            // Set before `fill` runs, so a caller may put a routine of its own in place. The test
            // of the sending order does so with countSentAtAnswer, which itself calls recordAnswer
            // and so keeps the status readable here.
            record.m_Routine = &recordAnswer<Record>;
            if (fill) fill(record);
            // The list of answers is shared by all calls. Without clearing it, a call that was
            // never answered would return the status of the one before instead of -1.
            answers().clear();
            (static_cast<LocationInput&>(*m_controller).*slot)(LocationInput::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
            // The record ends with this job, so a caller that wants more than the status gets a
            // copy. The version test reads m_Result from it.
            if (out != nullptr) *out = record;
        });
        return status;
    }

    int startInput() {
        return call<LocationInput::StartFormBasedAddressInputRecord>(
            &LocationInput::StartFormBasedAddressInput);
    }
    // RESULT only says that the request was taken. The engine confirms the category later;
    // chooseCategory waits for that, and tests that call this helper directly have to cope with
    // the gap.
    int category(Category value, std::uint32_t matches = 10) {
        return call<LocationInput::SelectAddressCategoryForInputRecord>(
            &LocationInput::SelectAddressCategoryForInput,
            [=](LocationInput::SelectAddressCategoryForInputRecord& r) {
                r.m_Argument.category = value;
                r.m_Argument.numFirstMatches = matches;
            });
    }
    // The status tells nothing about matches. These arrive afterwards as speller info in m_speller
    // and as an element list in m_elements, and each test waits for the one it needs.
    int spell(const std::string& text, std::uint32_t matches = 10) {
        return call<LocationInput::SetAddressSpellerStringRecord>(
            &LocationInput::SetAddressSpellerString,
            [=](LocationInput::SetAddressSpellerStringRecord& r) {
                r.m_Argument.spellerString = text;
                r.m_Argument.numFirstMatches = matches;
            });
    }
    int requestElements(std::uint32_t start, std::uint32_t count) {
        return call<LocationInput::RequestAddressElementsRecord>(
            &LocationInput::RequestAddressElements,
            [=](LocationInput::RequestAddressElementsRecord& r) {
                r.m_Argument.startIndex = start;
                r.m_Argument.numElements = count;
            });
    }
    // The element may be captured by reference because `call` has run the filling function by the
    // time it returns.
    int select(const LocationInfos::LocationInfo& element) {
        return call<LocationInput::SelectAddressElementRecord>(
            &LocationInput::SelectAddressElement,
            [&](LocationInput::SelectAddressElementRecord& r) { r.m_Argument.locationInfo = element; });
    }
    int undo() {
        return call<LocationInput::UndoLastAddressInputStepRecord>(
            &LocationInput::UndoLastAddressInputStep);
    }

    // The form info once the predicate holds on the latest value.
    LocationInfos::AddressInputInfo waitForInfo(
        std::function<bool(const LocationInfos::AddressInputInfo&)> holds) {
        // Only the latest value is looked at, so a state that is soon overwritten can be missed
        // and the predicate should describe one that lasts. A value published earlier counts as
        // well: clear m_info first if an old one could already satisfy the predicate. When the
        // wait runs out, the failure is not fatal and the caller goes on with a default info.
        LocationInfos::AddressInputInfo info;
        EXPECT_TRUE(waitOnMain([&] {
            const auto values = m_info.values();
            // An empty probe is ruled out first, since back() on an empty vector is undefined.
            if (values.empty() || !holds(values.back().addressInputInfo)) return false;
            info = values.back().addressInputInfo;
            return true;
        }));
        return info;
    }
    // The first element list published after `after` values that holds the predicate.
    LocationInfos::LocationInfos waitForList(std::size_t after,
                                             std::function<bool(const LocationInfos::LocationInfos&)> holds) {
        // In contrast to waitForInfo, this goes through all values from index `after` on, so a
        // matching list is found even when another has followed it. With three lists published
        // before the request, `after` is 3 and the first one examined is values[3], the fourth. On
        // a time-out the caller gets a default list and a non-fatal failure.
        LocationInfos::LocationInfos list;
        EXPECT_TRUE(waitOnMain([&] {
            const auto values = m_elements.values();
            for (std::size_t i = after; i < values.size(); ++i) {
                if (holds(values[i].locationInfos)) {
                    list = values[i].locationInfos;
                    return true;
                }
            }
            return false;
        }));
        return list;
    }
    // Take this count before the request whose list is awaited. Taken afterwards, it might already
    // include the answer, and waitForList would then skip the very list it should find.
    std::size_t listCount() {
        std::size_t count = 0;
        onMain([&] { count = m_elements.values().size(); });
        return count;
    }
    // Returns the first element of that name. If there is none, the test is marked as failed but
    // runs on with a default element, so a failed selection further down may only be the
    // consequence of this one.
    static LocationInfos::LocationInfo byName(const LocationInfos::LocationInfos& list,
                                              const std::string& name) {
        for (const auto& element : list.locationInfos) {
            if (element.elementName == name) return element;
        }
        ADD_FAILURE() << "no element " << name;
        return {};
    }
    // What the engine's Spell requests carried, as its journal shows them.
    static std::vector<std::string> spellsSent() {
        // The journal shows a Spell by its kind and not by its text: "length 1", "backspace" or
        // "clear". at(2) throws if an entry has fewer arguments, so a change in the journal's
        // layout shows up here at once.
        std::vector<std::string> sent;
        for (const auto& c : control::calls("addr::LocationInput")) {
            if (c.operation == "Spell") sent.push_back(c.arguments.at(2));
        }
        return sent;
    }
    // The order of the list is kept, since the tests of sorting and paging compare whole sequences
    // and not just the set of names.
    static std::vector<std::string> namesOf(const LocationInfos::LocationInfos& list) {
        std::vector<std::string> names;
        for (const auto& element : list.locationInfos) names.push_back(element.elementName);
        return names;
    }
    // Opens the input and waits for the engine context's first content update.
    void openInput() {
        // The old values are dropped because the input can be opened twice in one test. A
        // country-selectable info from the first opening would otherwise end the wait before the
        // second one had answered.
        m_info.clear();
        ASSERT_EQ(startInput(), RESULT);
        waitForInfo([](const LocationInfos::AddressInputInfo& i) { return i.isCountrySelectable; });
    }
    // Chooses the category and waits for the engine to confirm its criterion.
    void chooseCategory(Category level) {
        // The confirmation is recognised by one more occurrence of a log line, so the count is
        // taken before the request. A quick answer counted beforehand would leave the wait with
        // nothing more to come.
        const std::size_t before = confirmations();
        ASSERT_EQ(category(level), RESULT);
        ASSERT_TRUE(waitOnMain([&] { return confirmations() > before; }));
    }
    // This ties the fixture to the wording and the DEBUG level of one controller line. If either
    // changes there, every test that goes through chooseCategory runs into its wait, although the
    // behaviour is the same.
    std::size_t confirmations() const {
        return m_capture.count(qz::base::log::LEVEL_DEBUG,
                               " current SelCrit has been evaluated successfully in PL");
    }
    // Lists the level in full and selects the named element.
    void choose(Category level, const std::string& name,
                std::function<bool(const LocationInfos::AddressInputInfo&)> next) {
        chooseCategory(level);
        // Noted only after the category has been confirmed, so that lists published while the
        // category was being set are left out of the search.
        const std::size_t seen = listCount();
        ASSERT_EQ(requestElements(0, 20), RESULT);
        // Both conditions are needed: a list that has elements but no letter index yet, or an
        // index without elements, is passed over, and the element is looked up in a list that has
        // both.
        const auto list = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
            return l.startingLetterIndexMapValid && !l.locationInfos.empty();
        });
        ASSERT_EQ(select(byName(list, name)), RESULT);
        // m_info is not cleared here, so `next` has to describe something the selection brings
        // about. A predicate that held before would return at once and let the following step run
        // too early.
        waitForInfo(next);
    }

    // Captured lines add up over the whole test. That is why most checks compare a count with one
    // taken just before the step; a plain `contains` would also accept a line from an earlier
    // step.
    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    CInterfaceFactory m_factory;
    OneEntryMemory m_memory;
    Probe<LocationInput::FormBasedAddressInputInfoRecord> m_info;
    Probe<LocationInput::AddressSpellerInfoRecord> m_speller;
    Probe<LocationInput::AddressElementsRecord> m_elements;
    Probe<LocationInput::CurrentLocationStringRecord> m_current;
    Probe<LocationInput::LocationDetailsRecord> m_details;
    // Declared last because members are destroyed in reverse order, which ends the controller
    // before the model, factory, memory and probes above. The probes and timers of derived
    // fixtures are destroyed before all of these, so for them it is the reset in TearDown that
    // keeps the order.
    std::unique_ptr<BLLocationInputController> m_controller;
};

TEST_F(LocationInputControllerTest, AnAddressIsEnteredElementByElementAndBecomesTheCurrentLocation) {
    startController();
    openInput();

    // The country list, sorted, with the index of its starting letters.
    chooseCategory(Category::COUNTRY);
    std::size_t seen = listCount();
    // Twenty elements are asked for and the level holds five, so a single window shows the whole
    // list and its order can be compared in one go.
    ASSERT_EQ(requestElements(0, 20), RESULT);
    const auto countries = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return l.startingLetterIndexMapValid && !l.locationInfos.empty();
    });
    EXPECT_EQ(countries.countOfAllLocations, 5U);
    const std::vector<std::string> expected = {"Australia", "Germany", "United Kingdom",
                                               "United States", "日本"};
    EXPECT_EQ(namesOf(countries), expected);
    std::vector<std::pair<std::string, std::uint32_t>> letters;
    for (const auto& entry : countries.startingLetterIndexMap) {
        letters.emplace_back(entry.startingLetter, entry.index);
    }
    // The index holds the first position of each letter. United Kingdom at 2 and United States at
    // 3 share "U", which appears once with 2. The last country, at 4, begins with a kanji and gets
    // no entry.
    const std::vector<std::pair<std::string, std::uint32_t>> expectedLetters = {
        {"A", 0}, {"G", 1}, {"U", 2}};
    EXPECT_EQ(letters, expectedLetters);

    // The speller completes "U" as far as it is unambiguous and offers the next characters;
    // two matches ask for ambiguity resolution.
    m_speller.clear();
    ASSERT_EQ(spell("U"), RESULT);
    // Waiting for the number 2, and not just for any value, is needed because an empty info with 0
    // matches is published first, as the check of front() below confirms.
    ASSERT_TRUE(waitOnMain([this] {
        const auto values = m_speller.values();
        return !values.empty() && values.back().elementSpellerInfo.numberOfMatchingElements == 2;
    }));
    onMain([this] {
        const auto speller = m_speller.values().back().elementSpellerInfo;
        // The two matches share "United " up to and including the blank, so the speller can fill
        // that in from a single "U". After it, one name goes on with K and the other with S, which
        // gives "KS".
        EXPECT_EQ(speller.currentSpellerMatch, "United ");
        EXPECT_EQ(speller.nextSpellerCharacters, "KS");
        // While the spell ran, an empty speller info was shown first.
        EXPECT_EQ(m_speller.values().front().elementSpellerInfo.numberOfMatchingElements, 0U);
    });
    const auto ambiguous = waitForInfo(
        [](const LocationInfos::AddressInputInfo& i) { return i.isAmbiguityResultionRequired; });
    // Two countries still match and none has been selected, so there is nothing yet that could be
    // navigated to.
    EXPECT_FALSE(ambiguous.isValidDestination);

    // Selecting from the speller's list, then the lower levels.
    seen = listCount();
    // One more letter after "United " leaves a single match. The wait for a list of exactly one
    // element tells this answer from the list of two that "U" produced.
    ASSERT_EQ(spell("United S"), RESULT);
    const auto states = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return l.locationInfos.size() == 1;
    });
    ASSERT_EQ(select(states.locationInfos[0]), RESULT);
    // Waiting for isCitySelectable as well as for the country makes sure that the next level is
    // open before its category is requested.
    waitForInfo([](const LocationInfos::AddressInputInfo& i) {
        return i.currentCountry == "United States" && i.isCitySelectable;
    });
    choose(Category::CITY, "Springfield", [](const LocationInfos::AddressInputInfo& i) {
        return i.currentCity == "Springfield" && i.isStreetSelectable;
    });
    choose(Category::STREET, "Main Street", [](const LocationInfos::AddressInputInfo& i) {
        return i.currentStreet == "Main Street" && i.isHouseNumberSelectable;
    });
    choose(Category::HOUSE_NUMBER, "12", [](const LocationInfos::AddressInputInfo& i) {
        return i.currentHouseNumber == "12";
    });
    // The predicate accepts anything, so this simply fetches the latest info, which the preceding
    // choose has already waited for.
    const auto done = waitForInfo([](const LocationInfos::AddressInputInfo&) { return true; });
    // No state was chosen on the way. Illinois has to come from the engine's entry for
    // Springfield, which shows that a selection also fills in levels the user skipped.
    EXPECT_EQ(done.currentState, "Illinois");
    EXPECT_TRUE(done.isValidDestination);
    EXPECT_TRUE(done.currentCoordinateValid);
    EXPECT_NEAR(done.currentCoordinate.latitude, 39.8017, 1e-6);
    // The house number is the last level in this walk: once it is set, it is no longer offered for
    // selection.
    EXPECT_FALSE(done.isHouseNumberSelectable);

    // The entered address becomes the current location, published and readable by the BL.
    m_current.clear();
    EXPECT_EQ(call<LocationInput::SetLocationWithCurrentAddressInputRecord>(
                  &LocationInput::SetLocationWithCurrentAddressInput),
              RESULT);
    onMain([this] {
        // Checked without waiting: the location must have been published by the time the next job
        // runs on the main agent. The assertion is fatal only for this lambda, where it keeps
        // back() from being called on an empty list.
        ASSERT_EQ(m_current.values().size(), 1U);
        const std::string text = m_current.values().back().currentLocationString;
        EXPECT_NE(text.find("Main Street"), std::string::npos) << text;
        EXPECT_NE(text.find("Springfield"), std::string::npos) << text;
        const auto location = m_controller->getLocation();
        EXPECT_EQ(location.getHouseNumberString(), "12");
        EXPECT_NEAR(location.getLongitude(), -89.6436, 1e-6);
        EXPECT_TRUE(m_details.values().back().locationDetailInfos.coordinateValid);
    });
}

TEST_F(LocationInputControllerTest, UndoGoesBackOneSelection) {
    startController();
    openInput();
    // Two selections are made so that the undo has something to leave standing. The city must go
    // while the country stays.
    choose(Category::COUNTRY, "Germany", [](const LocationInfos::AddressInputInfo& i) {
        return i.currentCountry == "Germany";
    });
    choose(Category::CITY, "München", [](const LocationInfos::AddressInputInfo& i) {
        return i.currentCity == "München";
    });
    ASSERT_EQ(undo(), RESULT);
    // Before the undo the city is München, so this cannot be satisfied by an old value and m_info
    // need not be cleared.
    const auto back = waitForInfo([](const LocationInfos::AddressInputInfo& i) {
        return i.currentCity.empty() && i.isCitySelectable;
    });
    EXPECT_EQ(back.currentCountry, "Germany");
    // After an undo no category is chosen any more, the criterion being 0. The city category
    // therefore has to be requested again before elements can be listed.
    onMain([this] { EXPECT_EQ(m_controller->currentSelectionCriterion(), 0); });
    // The city list is that of the country again.
    ASSERT_EQ(category(Category::CITY), RESULT);
    // The category was set without waiting for its confirmation. The wait for a list with elements
    // and letters covers both steps, so the order in which the engine's answers arrive does not
    // matter.
    const std::size_t seen = listCount();
    ASSERT_EQ(requestElements(0, 20), RESULT);
    const auto cities = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return l.startingLetterIndexMapValid && !l.locationInfos.empty();
    });
    // Both German cities have to be back. A list with München alone would mean that the undone
    // selection still narrowed the search.
    EXPECT_EQ(namesOf(cities), (std::vector<std::string>{"Berlin", "München"}));
}

TEST_F(LocationInputControllerTest, TheSpellerSendsOnlyTheEditOfASpellRelatedList) {
    startController();
    openInput();
    chooseCategory(Category::COUNTRY);
    // Each step waits for its result list, which makes the next one spell-related.
    struct Step {
        // `text` is the whole speller string as the user interface sends it; `sent` is what the
        // journal shows of the request derived from it.
        const char* text;
        const char* sent;
    };
    // Each string is compared with the one before. "M", "Mu" and "Mun" each add one character, so
    // one character is sent. "Mun" again has the same length and still goes out as "length 1",
    // with a warning. "Mu" is shorter by one and becomes a backspace, and the empty string becomes
    // a clear.
    const Step steps[] = {{"M", "length 1"}, {"Mu", "length 1"}, {"Mun", "length 1"},
                          {"Mun", "length 1"}, {"Mu", "backspace"}, {"", "clear"}};
    for (const Step& step : steps) {
        // Counted anew for every step, so that the wait below ends with this step's own list and
        // not with one left over from the step before.
        const std::size_t lists = listCount();
        ASSERT_EQ(spell(step.text), RESULT);
        ASSERT_TRUE(waitOnMain([&] { return m_elements.values().size() > lists; }));
        EXPECT_EQ(spellsSent().back(), step.sent) << "typed '" << step.text << "'";
    }
    // Six steps, six Spell requests: no step was dropped, joined with another or split into
    // several, even where the text did not change.
    EXPECT_EQ(spellsSent().size(), 6U);
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN,
                                   "speller string of same length has been set again"));
    // Letters are no digits: each such text goes to the engine unconverted, with its error.
    EXPECT_TRUE(m_capture.has(qz::base::log::LEVEL_ERROR,
                              " unexpected characters in speller string, could not convert to fullwidth"));

    // A first text of several characters outside a spell-related list goes whole.
    openInput();
    // The input was opened afresh, so no result list of a spell precedes the next text and there
    // is nothing to form a difference with.
    chooseCategory(Category::COUNTRY);
    ASSERT_EQ(spell("Main"), RESULT);
    // The 7 is the six steps above plus this one. It has to be raised together with the table if a
    // step is added, or the wait ends before "Main" has been sent.
    ASSERT_TRUE(control::waitForCall("addr::LocationInput", "Spell", 7, std::chrono::seconds(20)));
    EXPECT_EQ(spellsSent().back(), "length 4");
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_WARN, "unexpected length (4)"));
    // The typed texts themselves stay out of the log at the default mask.
    for (const auto& line : m_capture.lines()) {
        // "Mun" is looked for in quotes and "Main" bare. The second check is therefore the
        // stricter one: a captured line that has the word "Main" in any other sense would fail it
        // too.
        EXPECT_EQ(line.m_Text.find("'Mun'"), std::string::npos) << line.m_Text;
        EXPECT_EQ(line.m_Text.find("Main"), std::string::npos) << line.m_Text;
    }
}

// A house-number scope is reached by any of the four Japanese house-number parts of the
// address, in either form of the input (with or without a country).
TEST_F(LocationInputControllerTest, AHouseNumberScopeIsReachedByAnAzaInEitherForm) {
    startController();
    openInput();
    // Two scopes times two forms of the address make four rounds. None of the addresses has a
    // house number in the plain sense; what completes it for either scope is the AZA entry.
    for (const Category scope : {Category::HOUSE_NUMBER, Category::HOUSE_NUMBER_AZA}) {
        ASSERT_EQ(call<LocationInput::SetFormBasedAddressInputScopeRecord>(
                      &LocationInput::SetFormBasedAddressInputScope,
                      [scope](auto& r) { r.m_Argument.scope = scope; }),
                  RESULT);
        for (const bool withCountry : {true, false}) {
            pellium::addr::AddressList address = {{pellium::addr::SELCRIT_LATITUDE, 35.6},
                                                  {pellium::addr::SELCRIT_LONGITUDE, 139.7},
                                                  {pellium::addr::SELCRIT_AZA, std::string("x")}};
            if (withCountry) address.push_back({pellium::addr::SELCRIT_COUNTRY, std::string("JP")});
            // Lines "found" and "marked as valid", as counted so far.
            const auto counts = [this] {
                // Both counts are read together so that one comparison shows that each line was
                // written exactly once more in the round, the address part being found and the
                // address being accepted because of it.
                return std::make_pair(
                    m_capture.count(qz::base::log::LEVEL_DEBUG,
                                    "    found AZA (or Gaiku GAIKU (or Tiban TIBAN (or Edban EDBAN)"),
                    m_capture.count(qz::base::log::LEVEL_DEBUG, " the address will be marked as valid"));
            };
            const auto before = counts();
            // The handler is called directly and not through an engine answer. Its log lines are
            // written before onMain returns, so the counts can be compared without a wait. The
            // handle has to be that of the form-based context, which openInput created.
            onMain([&] {
                m_controller->onContentUpdated(m_controller->formBasedHandle(), true,
                                               {pellium::addr::SELCRIT_HOUSENUMBER}, address);
            });
            EXPECT_EQ(counts(), std::make_pair(before.first + 1, before.second + 1)) << withCountry;
        }
    }
}

TEST_F(LocationInputControllerTest, CallsThatNeedTheEngineSessionFailWithoutIt) {
    startController(0);
    // A default element is enough, since the selection is expected to be refused for want of a
    // session whatever it names.
    LocationInfos::LocationInfo element;
    // The calls are kept as functions next to their names, so one loop covers them and a failure
    // names the operation concerned.
    const std::vector<std::pair<const char*, std::function<int()>>> cases = {
        {"StartFormBasedAddressInput", [this] { return startInput(); }},
        {"SelectAddressCategoryForInput", [this] { return category(Category::CITY); }},
        {"SetAddressSpellerString", [this] { return spell("B"); }},
        {"RequestAddressElements", [this] { return requestElements(0, 5); }},
        {"SelectAddressElement", [&] { return select(element); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second(), ERROR) << c.first;
    // Undo and the scope never fail.
    EXPECT_EQ(undo(), RESULT);
    EXPECT_EQ(call<LocationInput::SetFormBasedAddressInputScopeRecord>(
                  &LocationInput::SetFormBasedAddressInputScope),
              RESULT);
    // None of the refused calls may have asked the engine for an input context, which would need
    // the session that is missing.
    EXPECT_EQ(control::callCount("addr::LocationInput", "CreateLocationInput"), 0U);
}

TEST_F(LocationInputControllerTest, TheCurrentLocationComesFromCoordinatesOutsideSourcesAndStoredEntries) {
    startController();
    // Both probes are emptied because the checks below count values exactly: one string and one
    // set of details for one change of location.
    m_current.clear();
    m_details.clear();
    EXPECT_EQ(call<LocationInput::SetLocationWithCoordinatesRecord>(
                  &LocationInput::SetLocationWithCoordinates,
                  [](LocationInput::SetLocationWithCoordinatesRecord& r) {
                      r.m_Argument.latitude = 48.137154;
                      r.m_Argument.longitude = 11.576124;
                  }),
              RESULT);
    onMain([this] {
        EXPECT_NEAR(m_controller->getLocation().getLatitude(), 48.137154, 1e-6);
        EXPECT_EQ(m_current.values().size(), 1U);
        EXPECT_EQ(m_details.values().size(), 1U);
    });

    // An outside location without an address is named by its name; its phone number is kept.
    EXPECT_EQ(call<LocationInput::SetLocationWithExternalLocationRecord>(
                  &LocationInput::SetLocationWithExternalLocation,
                  [](LocationInput::SetLocationWithExternalLocationRecord& r) {
                      r.m_Argument.externalLocation.name = "Baker Street Museum";
                      r.m_Argument.externalLocation.coordinate.latitude = 51.5237;
                      r.m_Argument.externalLocation.coordinate.longitude = -0.1586;
                      r.m_Argument.externalLocation.locationDetailsValid = true;
                      r.m_Argument.externalLocation.locationDetails.phoneNumber = "+44 20 7224 3688";
                  }),
              RESULT);
    onMain([this] {
        const auto location = m_controller->getLocation();
        // With no address given, the name of the outside location turns up as the POI address
        // string, which is what a user would see as its label.
        EXPECT_EQ(location.getPoiAddressString(), "Baker Street Museum");
        EXPECT_EQ(location.getPoiPhoneNumberString(), "+44 20 7224 3688");
        EXPECT_NEAR(location.getLatitude(), 51.5237, 1e-9);
    });

    // A stored entry; an unknown id fails and leaves the location and the attributes alone.
    EXPECT_EQ(call<LocationInput::SetLocationWithDestinationMemoryIdRecord>(
                  &LocationInput::SetLocationWithDestinationMemoryId,
                  [](LocationInput::SetLocationWithDestinationMemoryIdRecord& r) {
                      r.m_Argument.destinationMemoryId = OneEntryMemory::kKnownId;
                  }),
              RESULT);
    // Serves as the baseline for the rest of the test: the failing lookup must leave the number as
    // it is, and the two settings at the end must raise it by exactly two.
    std::size_t published = 0;
    onMain([&] {
        EXPECT_NEAR(m_controller->getLocation().getLatitude(), 51.5238, 1e-9);
        published = m_current.values().size();
    });
    EXPECT_EQ(call<LocationInput::SetLocationWithDestinationMemoryIdRecord>(
                  &LocationInput::SetLocationWithDestinationMemoryId,
                  [](LocationInput::SetLocationWithDestinationMemoryIdRecord& r) {
                      // One above the only id that OneEntryMemory knows, so the lookup returns
                      // false and the call has to end in ERROR.
                      r.m_Argument.destinationMemoryId = OneEntryMemory::kKnownId + 1;
                  }),
              ERROR);
    onMain([&] {
        EXPECT_NEAR(m_controller->getLocation().getLatitude(), 51.5238, 1e-9);
        EXPECT_EQ(m_current.values().size(), published);
    });
    EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_ERROR, "could not get location from DM"));

    // The same location set twice is published twice.
    onMain([&] {
        // The location is read back and set unchanged, twice. Two more values show that
        // setLocation does not compare with what it holds, so a client is told again even if
        // nothing differs.
        const auto location = m_controller->getLocation();
        m_controller->setLocation(location);
        m_controller->setLocation(location);
        EXPECT_EQ(m_current.values().size(), published + 2);
    });
}

TEST_F(LocationInputControllerTest, UnservedOperationsCompleteWithResult) {
    // The controller is never started here. These operations are answered in any state, with no
    // session and no engine context behind them.
    LocationInput::GetVersionRecord version;
    EXPECT_EQ(call<LocationInput::GetVersionRecord>(&LocationInput::GetVersion, {}, &version), RESULT);
    EXPECT_EQ(version.m_Result.apiVersion.MajorNum, 0);
    EXPECT_EQ(version.m_Result.apiVersion.VersionString, "");
    const std::vector<std::pair<const char*, std::function<int()>>> cases = {
        {"SetLocationWithWaypointIndex",
         [this] { return call<LocationInput::SetLocationWithWaypointIndexRecord>(&LocationInput::SetLocationWithWaypointIndex); }},
        {"SetLocationWithPoiData",
         [this] { return call<LocationInput::SetLocationWithPoiDataRecord>(&LocationInput::SetLocationWithPoiData); }},
        {"RequestAddressesNearPosition",
         [this] { return call<LocationInput::RequestAddressesNearPositionRecord>(&LocationInput::RequestAddressesNearPosition); }},
        {"LeaveFormBasedAddressInput",
         [this] { return call<LocationInput::LeaveFormBasedAddressInputRecord>(&LocationInput::LeaveFormBasedAddressInput); }},
        {"ClearAddressCategory",
         [this] { return call<LocationInput::ClearAddressCategoryRecord>(&LocationInput::ClearAddressCategory); }},
    };
    m_current.clear();
    for (const auto& c : cases) {
        EXPECT_EQ(c.second(), RESULT) << c.first;
        // The name in the table doubles as part of the expected log line, so it must be spelt as
        // the controller writes it and not merely as a label for the failure message.
        EXPECT_TRUE(m_capture.contains(qz::base::log::LEVEL_DEBUG,
                                       std::string("<- MW ERROR: ") + c.first + " not implemented"))
            << c.first;
    }
    // Although these calls report RESULT, including the ones that name a location, none of them
    // may have changed or republished the current location.
    onMain([this] { EXPECT_TRUE(m_current.values().empty()); });
}

// The engine's answers that change nothing are only logged, each with its own line and level.
TEST_F(LocationInputControllerTest, EngineAnswersWithoutEffectAreLoggedEachWithItsLine) {
    ASSERT_NO_FATAL_FAILURE(startController());
    using Listener = pellium::addr::LocationInput::IListener;
    // The answers are made up by the test and belong to no request of the controller, so they
    // carry a null ticket.
    const pellium::Ticket t = nullptr;
    // Each row pairs an answer with the line and level it must produce. Levels differ even between
    // related answers: the successful deletion is logged at DEBUG, its error and its refusal at
    // ERROR.
    const struct {
        std::function<void(Listener&)> answer;
        int level;
        const char* line;
    } cases[] = {
        {[t](Listener& l) { l.onDeleteLocationInput(t); }, qz::base::log::LEVEL_DEBUG,
         "<- PL not implemented - onDeleteLocationInput"},
        {[t](Listener& l) { l.onDeleteLocationInputError(t, 3); }, qz::base::log::LEVEL_ERROR,
         "<- PL error onDeleteLocationInputError"},
        {[t](Listener& l) { l.onDeleteLocationInputNotProcessed(t); }, qz::base::log::LEVEL_ERROR,
         "<- PL error onDeleteLocationInputNotProcessed"},
        {[t](Listener& l) { l.onGetListDetailsError(t, 3); }, qz::base::log::LEVEL_ERROR,
         "<- PL onGetListDetailsError"},
        {[t](Listener& l) { l.onGetListDetailsNotProcessed(t); }, qz::base::log::LEVEL_ERROR,
         "<- PL onGetListDetailsNotProcessed"},
        {[t](Listener& l) { l.onSetAddressNotProcessed(t); }, qz::base::log::LEVEL_ERROR,
         "<- PL error onSetAddressNotProcessed"},
        {[t](Listener& l) { l.onSelectEntryError(t, 3); }, qz::base::log::LEVEL_ERROR,
         "<- PL onSelectEntryError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Read anew in each round and compared for equality with one more, so an answer that logs
        // its line twice in a row can make the wait fail, where a mere search for the text would
        // pass.
        const std::size_t before = m_capture.count(c.level, c.line);
        ASSERT_TRUE(control::notify<pellium::addr::LocationInput>(c.answer));
        EXPECT_TRUE(waitOnMain([&] { return m_capture.count(c.level, c.line) == before + 1; }));
    }
}

TEST_F(LocationInputControllerTest, JapaneseStartingLettersBecomeHiraganaWithTheDigitsUnderZero) {
    typedef std::vector<std::pair<std::string, std::uint32_t>> Index;
    const struct {
        const char* locale;
        // Each pair is a letter and the position of the first element that begins with it; -1
        // marks a letter without elements, which is left out silently. In the first row "1" at 35
        // and "A" at 40 both fall under "0", and the smaller position, 35, is kept.
        std::vector<std::pair<std::string, int>> offsets;
        // The expected index. In the second row the list has kana but neither digits nor signs,
        // and the index still ends with "0", at 255. Rows in which no letter was found give an
        // empty index without that entry.
        Index index;
        // Counts the letters that are dropped with an error. In the first row these are the sound
        // mark, the small letter, the kanji and the two-byte letter, hence 4; the two entries at
        // -1 add nothing.
        std::size_t errors;
    } cases[] = {
        // Kana as hiragana, digits and signs under "0" at the first of them; a sound mark, a
        // kanji and a small letter dropped with an error line each, as is a two-byte letter.
        {"jpn",
         {{"ｱ", 0}, {"ｶ", 12}, {"A", 40}, {"1", 35}, {"ﾞ", 50}, {"ｯ", 60}, {"漢", 70}, {"é", 80},
          {"ｻ", -1}, {"0", -1}},
         {{"あ", 0}, {"か", 12}, {"0", 35}},
         4},
        {"jpn", {{"ﾜ", 3}, {"ｦ", 4}, {"ﾝ", 5}}, {{"わ", 3}, {"を", 4}, {"ん", 5}, {"0", 255}}, 0},
        {"jpn", {{"ｱ", -1}, {"1", -1}}, {}, 0},
        {"jpn", {}, {}, 0},
        // Elsewhere every letter found is kept as it came.
        {"eng", {{"A", 0}, {"ｱ", 2}, {"B", -1}, {"C", 7}}, {{"A", 0}, {"ｱ", 2}, {"C", 7}}, 0},
    };
    for (const auto& c : cases) {
        // Declared outside the job so that it outlives the controller built below, which is given
        // its address.
        FakeConfiguration configuration(c.locale, "JPN");
        LocationInfos::LocationInfos list;
        std::size_t errors = 0;
        onMain([&] {
            // A controller of its own is needed for each locale, because the configuration is a
            // constructor argument and the fixture passes null. It is built, used and destroyed
            // within one job on the main agent. The probe stands before it and so is destroyed
            // after it.
            Probe<LocationInput::AddressElementsRecord> elements;
            BLLocationInputController controller(qz::core::ResourcesBinder(&m_model, m_main),
                                                 &m_factory, nullptr, &m_memory, &configuration);
            controller.signInAddressElements(elements.registration());
            pellium::addr::CharacterOffsets offsets;
            for (const auto& o : c.offsets) {
                pellium::addr::CharacterOffset offset;
                offset.character = o.first;
                // The engine's offset is a signed 16-bit number, which is what lets -1 stand for a
                // letter that does not occur.
                offset.offset = static_cast<std::int16_t>(o.second);
                offsets.push_back(offset);
            }
            // Counted in the same job as the call, so no other job of the main agent can add an
            // error line in between.
            const std::size_t before = m_capture.texts(qz::base::log::LEVEL_ERROR).size();
            controller.onCharacterOffsetsInResultList(1, 1, offsets);
            errors = m_capture.texts(qz::base::log::LEVEL_ERROR).size() - before;
            // back() needs at least one published value, so a list must come out even for the row
            // without any offsets.
            list = elements.values().back().locationInfos;
        });
        Index index;
        for (const auto& entry : list.startingLetterIndexMap) {
            index.emplace_back(entry.startingLetter, entry.index);
        }
        EXPECT_EQ(index, c.index) << c.locale << " " << c.offsets.size();
        // An empty index is valid too: the flag says that the letters have been worked out, not
        // that there are some.
        EXPECT_TRUE(list.startingLetterIndexMapValid);
        EXPECT_EQ(errors, c.errors) << c.locale << " " << c.offsets.size();
    }
}

TEST_F(LocationInputControllerTest, OnlyDigitsAndHyphensAreSentToTheSpellerInFullWidth) {
    const struct {
        std::string text;
        // The text after the call. If a single byte cannot be converted the whole text stays as it
        // was: "1a" is not turned into a full-width 1 followed by "a".
        std::string sent;
        // The return value. An empty text counts as converted, as it holds nothing that would be
        // refused.
        bool converted;
        // The text is checked byte by byte, not character by character: "1a" has one byte that
        // does not fit, while a single hiragana has three in UTF-8 and gives three lines.
        std::size_t errors;
    } cases[] = {
        {"12-3", "\uFF11\uFF12\uFF0D\uFF13", true, 0},
        {"", "", true, 0},
        {"1a", "1a", false, 1},
        {"\u3042", "\u3042", false, 3},  // one line per byte of the hiragana
        {"\b", "\b", false, 1},
    };
    for (const auto& c : cases) {
        // A copy, because convertToFullWidthDigits changes its argument in place and the original
        // is still needed for the failure messages.
        std::string text = c.text;
        bool converted = false;
        std::size_t errors = 0;
        std::size_t errorLines = 0;
        // One ERROR per byte that is neither a digit nor "-", and no other error.
        const std::string line = "error illegal character not '-' or '0'~'9')";
        onMain([&] {
            const std::size_t before = m_capture.count(qz::base::log::LEVEL_ERROR, line);
            const std::size_t errorsBefore = m_capture.texts(qz::base::log::LEVEL_ERROR).size();
            converted = m_controller->convertToFullWidthDigits(text);
            errors = m_capture.count(qz::base::log::LEVEL_ERROR, line) - before;
            errorLines = m_capture.texts(qz::base::log::LEVEL_ERROR).size() - errorsBefore;
        });
        EXPECT_EQ(text, c.sent) << c.text;
        EXPECT_EQ(converted, c.converted) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
        EXPECT_EQ(errorLines, c.errors) << c.text;
    }
}

// The engine's list details give each prefecture its sub-country code, the number after the
// last "-"; the 47 prefectures are sorted by it apart from what follows them.
TEST_F(LocationInputControllerTest, ListDetailsSortThePrefecturesByTheirCode) {
    // `window` is the search result with the names and `details` the later answer that adds a code
    // to each entry. The two are matched by position, so both are filled in the same loop.
    pellium::addr::ResultListWindow window, details;
    for (int k = 0; k < 49; ++k) {
        window.push_back({{pellium::addr::SELCRIT_STATE, std::string("P") + std::to_string(k + 1)}});
        // P1 has a code without a number, P2 to P47 count down from "JP-46" to "JP-1", and the
        // last two entries get "-3" and a second "JP-1". If codes from beyond the 47th place took
        // part in the sorting, P48 and P49 would turn up among the first names.
        std::string code = k == 0 ? "JP" : k == 47 ? "-3" : k == 48 ? "JP-1"
                                                   : "JP-" + std::to_string(47 - k);
        // The name in the details is deliberately different, as the published elements must keep
        // the names of the search result. 1014 is the code that the name table further down lists
        // as ABBREVIATION.
        details.push_back({{pellium::addr::SELCRIT_STATE, std::string("ignored")}, {1014, code}});
    }
    // P1, having no number in its code, comes first. The numbers fall as the names rise, P47
    // having 1 and P2 having 46, so the rest is simply the reverse order. That makes 47 names out
    // of the 49 entries.
    std::vector<std::string> sorted = {"P1"};
    for (int k = 47; k >= 2; --k) sorted.push_back("P" + std::to_string(k));
    // The first 47 names in the engine's order, which is what remains when the details cannot be
    // used.
    std::vector<std::string> unsorted;
    for (int k = 1; k <= 47; ++k) unsorted.push_back("P" + std::to_string(k));

    // The second row gives three details for 49 entries. As they cannot be matched, the list keeps
    // its order, the sort order stays 0 and a single error is logged; with all 49 the list is
    // sorted, with two warnings.
    const struct {
        std::size_t detailCount;
        std::vector<std::string> names;
        int sortOrder;
        std::size_t warnings, errors;
    } cases[] = {{49, sorted, 6, 2, 0}, {3, unsorted, 0, 0, 1}};
    for (const auto& c : cases) {
        LocationInfos::LocationInfos list;
        std::size_t warnings = 0, errors = 0;
        onMain([&] {
            const std::size_t warned = m_capture.texts(qz::base::log::LEVEL_WARN).size();
            const std::size_t failed = m_capture.texts(qz::base::log::LEVEL_ERROR).size();
            // The search result has to come first, because the details only add codes to a list
            // the controller already holds. Feeding it again in each round also undoes the sorting
            // of the round before.
            m_controller->onSearchResultList(1, 49, 0, 49, window);
            m_controller->onGetListDetails(
                nullptr, pellium::addr::ResultListWindow(details.begin(), details.begin() + c.detailCount));
            warnings = m_capture.texts(qz::base::log::LEVEL_WARN).size() - warned;
            errors = m_capture.texts(qz::base::log::LEVEL_ERROR).size() - failed;
            list = m_elements.values().back().locationInfos;
        });
        EXPECT_EQ(namesOf(list), c.names) << c.detailCount;
        EXPECT_EQ(static_cast<int>(list.currentSortOrder), c.sortOrder) << c.detailCount;
        // The total stays at the 49 the engine reported, although only 47 names are published, so
        // it cannot be taken for the size of the list.
        EXPECT_EQ(list.countOfAllLocations, 49U);
        EXPECT_EQ(warnings, c.warnings) << c.detailCount;
        EXPECT_EQ(errors, c.errors) << c.detailCount;
        // Only a sorted list has its images checked. The image number follows the place after
        // sorting, so P47, in second place, has 1 and not the 46 of its former position.
        if (c.sortOrder == 6) {
            for (std::size_t i = 0; i < list.locationInfos.size(); ++i) {
                EXPECT_EQ(list.locationInfos[i].imageId, i) << list.locationInfos[i].elementName;
            }
        }
    }
}

TEST_F(LocationInputControllerTest, AWholeStateListIsPagedWithoutTheEngine) {
    startController();
    openInput();
    // A database with a state level (the Japanese prefectures): the engine offers it, then
    // answers the search of the whole level.
    pellium::addr::ResultListWindow window;
    // The names are already in ascending order, so sorting leaves them in place and the windows
    // below can be given by position.
    for (const char* name : {"Aichi", "Akita", "Aomori", "Chiba"}) {
        window.push_back({{pellium::addr::SELCRIT_STATE, std::string(name)}});
    }
    onMain([&] {
        // This content update offers the state level to the controller directly, since the form
        // must show it as selectable before the category can be chosen. The remaining steps then
        // run as they would for a map that has states.
        m_controller->onContentUpdated(m_controller->formBasedHandle(), false,
                                       {pellium::addr::SELCRIT_STATE}, {});
    });
    chooseCategory(Category::STATE);
    std::size_t seen = listCount();
    onMain([&] {
        // Makes sure that the state category is the current one before the result is fed in, as
        // the list is read according to that criterion.
        ASSERT_EQ(m_controller->currentSelectionCriterion(), pellium::addr::SELCRIT_STATE);
        // All four entries are delivered in one answer, beginning at 0, so the controller holds
        // the complete level and can cut windows from it by itself.
        m_controller->onSearchResultList(m_controller->formBasedHandle(), 4, 0, 4, window);
    });
    const auto states = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return l.locationInfos.size() == 4;
    });
    // The expected windows are cut from what was actually published, so the table below speaks of
    // positions and not of names.
    const std::vector<std::string> all = namesOf(states);

    // A window is whole only when more elements follow its start than it asks for; else it
    // holds what follows, with a WARN.
    const struct {
        // With four elements, start 1 leaves three, more than the two asked for, so there is no
        // warning. Start 2 leaves exactly two: both are returned, yet the warning comes. Start 3
        // with count 5 gives the last one and the warning. Start 99 lies outside and begins again
        // at 0, which leaves enough for one element and so no warning.
        std::uint32_t start, count;
        std::vector<std::string> names;
        bool cut;
    } cases[] = {
        {1, 2, {all[1], all[2]}, false},
        {2, 2, {all[2], all[3]}, true},                                        // just to the end
        {static_cast<std::uint32_t>(all.size() - 1), 5, {all.back()}, true},  // cut to the list
        {99, 1, {all[0]}, false},                                              // outside: from the first
    };
    for (const auto& c : cases) {
        seen = listCount();
        // The text contains start and count, so each round has a line of its own. It has to match
        // the controller's wording to the letter, or the rows that expect no warning would pass
        // for the wrong reason.
        const std::string warning = "invalid m_startIndexRequestAddressElements[" + std::to_string(c.start) +
                                    "] and m_numElementsRequestAddressElements[" + std::to_string(c.count) + "]";
        const std::size_t warned = m_capture.count(qz::base::log::LEVEL_WARN, warning);
        ASSERT_EQ(requestElements(c.start, c.count), RESULT);
        // Any list will do here, since the names are compared afterwards. A wrong window then
        // shows up as a difference in names and not as a wait that runs out.
        const auto window = waitForList(seen, [](const LocationInfos::LocationInfos&) { return true; });
        EXPECT_EQ(namesOf(window), c.names) << c.start;
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_WARN, warning) - warned, c.cut ? 1u : 0u) << c.start;
    }
    std::size_t cut = 0;
    for (const auto& text : m_capture.texts(qz::base::log::LEVEL_DEBUG)) {
        if (text.find("complete list (sorted) is already available") != std::string::npos) ++cut;
    }
    // One line for each of the four requests: every window was cut from the list already held. The
    // number has to follow the table if a row is added.
    EXPECT_EQ(cut, 4U);
}

TEST_F(LocationInputControllerTest, StopUnsubscribesAndReportsDown) {
    startController();
    // Checked before the stop so that the single unsubscription below is known to answer a single
    // subscription.
    EXPECT_EQ(control::callCount("addr::LocationInput", "subscribeContentUpdated"), 1U);
    onMain([this] { m_controller->stop(0); });
    EXPECT_EQ(control::callCount("addr::LocationInput", "unsubscribeContentUpdated"), 1U);
    // State 7 is what a stopped controller reports, in contrast to the 3 that startController
    // waits for.
    onMain([this] { EXPECT_EQ(m_controller->getOperationState(), 7); });
}

// Every row of the controller's log vocabularies, and values each table leaves out.
TEST(LocationInputNames, CodesCategoriesAndLocationValuesFollowTheirTables) {
    // The rows with no name in the last line are codes next to or between the named ones: 162
    // follows LONGITUDE, 181 lies between 180 and 182, 195 and 1015 come right after the end of a
    // block. A lookup that is off by one would hit a neighbour's name there.
    const std::vector<std::pair<std::uint16_t, const char*>> criteria = {
        {160, "LATITUDE"}, {161, "LONGITUDE"}, {166, "COUNTRY"}, {167, "STATE"}, {168, "CITY"},
        {169, "ZIPCODE"}, {170, "STREET"}, {171, "HOUSENUMBER"}, {172, "CROSSING"},
        {173, "DISTRICT"}, {174, "PHONENUMBER"}, {175, "POINAME"}, {176, "TOWNCENTER"},
        {177, "LOCATION_INPUT InternalData_LocationId"}, {178, "TOWN"}, {179, "LOT_NUMBER"},
        {180, "ROOM_NUMBER"}, {182, "PLACE_REFINEMENT"}, {192, "NOT_STARTED"},
        {193, "SEARCHING"}, {194, "FINISHED"}, {1000, "CITY_SUB_DISTRICT"},
        {1001, "CITY_BLOCK"}, {1002, "UPDATEREGIONID"}, {1003, "NAMEDOBJECTID"},
        {1004, "STREET_REFINEMENT"}, {1005, "ISO_COUNTRY_CODE"}, {1006, "ISO_LANGUAGE_CODE"},
        {1007, "ISO_SCRIPT_CODE"}, {1008, "NAMEDOBJECT XREF_ID"}, {1009, "ISO_SUB_COUNTRY_CODE"},
        {1010, "AZA"}, {1011, "GAIKU"}, {1012, "TIBAN"}, {1013, "EDBAN"}, {1014, "ABBREVIATION"},
        {0, ""}, {162, ""}, {181, ""}, {195, ""}, {1015, ""},
    };
    for (const auto& row : criteria) {
        // EXPECT_STREQ compares the characters. EXPECT_EQ on two C strings would compare their
        // addresses and could fail for equal names.
        EXPECT_STREQ(BLLocationInputController::criterionName(row.first), row.second) << row.first;
    }
    // A code without a name is printed as its number.
    EXPECT_EQ(BLLocationInputController::criterionLabel(181), "181");
    EXPECT_EQ(BLLocationInputController::criterionLabel(168), "CITY");

    // Kept as plain numbers and cast below, so that 15, which comes after the last named category,
    // can be tried as well.
    const std::vector<std::pair<int, const char*>> categories = {
        {0, "COUNTRY"}, {1, "STATE"}, {2, "CITY"}, {3, "STREET"}, {4, "HOUSE_NUMBER"},
        {5, ""}, {6, ""}, {7, ""}, {8, ""},  // the four house-number parts have no name
        {9, "CROSS_STREET"}, {10, "AMBIGUITY_RESOLUTION"}, {11, "PREFECTURE"},
        {12, "CITY_TOWN_OR_WARD"}, {13, "WARD"}, {14, "TOWN"}, {15, ""},
    };
    for (const auto& row : categories) {
        EXPECT_STREQ(BLLocationInputController::categoryName(static_cast<Category>(row.first)),
                     row.second)
            << row.first;
    }

    // The function takes an int, so values on both sides of the table, -1 and 3, can reach it and
    // must find no name.
    const std::vector<std::pair<int, const char*>> types = {
        {0, "COORDINATE"}, {1, "ADDRESS"}, {2, "POI"}, {3, ""}, {-1, ""}};
    for (const auto& row : types) {
        EXPECT_STREQ(BLLocationInputController::locationTypeName(row.first), row.second) << row.first;
    }
    const std::vector<std::pair<int, const char*>> motorways = {
        {0, "UNKNOWN"}, {1, "NO_MOTORWAY"}, {2, "AVOIDABLE_MOTORWAY"},
        {3, "NONE_AVOIDABLE_MOTORWAY"}, {4, ""}};
    for (const auto& row : motorways) {
        EXPECT_STREQ(BLLocationInputController::motorwaySelectionStatusName(row.first), row.second)
            << row.first;
    }
}

}  // namespace

// -- Geocoding ------------------------------------------------------------------------------

class GeocodingTest : public LocationInputControllerTest {
protected:
    // The base has to run first because it creates the controller that the four further probes
    // sign in to. They are still signed in before any test starts it.
    void SetUp() override {
        LocationInputControllerTest::SetUp();
        onMain([this] {
            m_controller->signInAddressElementsForPostCode(m_postCodes.registration());
            m_controller->signInAddressFromGeoCoordinates(m_fromCoordinates.registration());
            m_controller->signInGeoCoordinatesFromAddress(m_toCoordinates.registration());
            m_controller->signInRequestLocationDetailsErrorOut(m_detailsError.registration());
        });
    }
    int postCode(const std::string& code, bool exact) {
        return call<LocationInput::RequestAddressElementsForPostCodeRecord>(
            &LocationInput::RequestAddressElementsForPostCode,
            [=](LocationInput::RequestAddressElementsForPostCodeRecord& r) {
                r.m_Argument.postCode = code;
                r.m_Argument.ExactMatch = exact;
            });
    }
    int addressAt(double latitude, double longitude) {
        return call<LocationInput::RequestAddressWithGeoCoordinatesRecord>(
            &LocationInput::RequestAddressWithGeoCoordinates,
            [=](LocationInput::RequestAddressWithGeoCoordinatesRecord& r) {
                r.m_Argument.coordinate.latitude = latitude;
                r.m_Argument.coordinate.longitude = longitude;
            });
    }
    int coordinatesOf(const LocationInfos::AddressInputInfo& address) {
        return call<LocationInput::RequestGeoCoordinatesWithAddressRecord>(
            &LocationInput::RequestGeoCoordinatesWithAddress,
            [&](LocationInput::RequestGeoCoordinatesWithAddressRecord& r) {
                r.m_Argument.addressInfo = address;
            });
    }
    // Carries no argument: the request is about the controller's current location, so a test
    // chooses what is looked up by calling setLocation beforehand.
    int details() {
        return call<LocationInput::RequestLocationDetailsRecord>(
            &LocationInput::RequestLocationDetails);
    }
    int crossRoad(const std::string& text) {
        return call<LocationInput::SetCrossRoadSearchStringRecord>(
            &LocationInput::SetCrossRoadSearchString,
            [&](LocationInput::SetCrossRoadSearchStringRecord& r) { r.m_Argument.searchString = text; });
    }
    // Gives the baseline for `next`, and is read before the request for the same reason as
    // listCount.
    template <class Record>
    std::size_t countOf(Probe<Record>& probe) {
        std::size_t count = 0;
        onMain([&] { count = probe.values().size(); });
        return count;
    }
    // The latest value once there are more than `after`.
    template <class Record>
    typename Record::status_type next(Probe<Record>& probe, std::size_t after) {
        // Returns the latest value, not the first new one, so it suits requests that publish once.
        // With two values before the request, `after` is 2 and the wait ends at the third. If none
        // comes, the caller gets a default value and a failure that is not fatal.
        typename Record::status_type value;
        EXPECT_TRUE(waitOnMain([&] {
            const auto values = probe.values();
            if (values.size() <= after) return false;
            value = values.back();
            return true;
        }));
        return value;
    }

    Probe<LocationInput::AddressElementsForPostCodeRecord> m_postCodes;
    Probe<LocationInput::AddressFromGeoCoordinatesRecord> m_fromCoordinates;
    Probe<LocationInput::GeoCoordinatesFromAddressRecord> m_toCoordinates;
    Probe<LocationInput::RequestLocationDetailsErrorOutRecord> m_detailsError;
};

TEST_F(GeocodingTest, WithoutASessionEveryRequestFailsAndTheEngineHearsNothing) {
    startController(0);
    EXPECT_EQ(postCode("62701", true), ERROR);
    EXPECT_EQ(addressAt(39.8017, -89.6436), ERROR);
    EXPECT_EQ(details(), ERROR);
    LocationInfos::AddressInputInfo address;
    // A city is filled in so that the refusal can only come from the missing session and not from
    // an empty address.
    address.currentCity = "Springfield";
    EXPECT_EQ(coordinatesOf(address), ERROR);
    EXPECT_EQ(crossRoad("Elm"), ERROR);
    EXPECT_EQ(control::callCount("addr::LocationInput", "CreateLocationInput"), 0U);
}

// A first request creates its context: the details and the post code say they ask for it, the
// coordinate requests that theirs is missing.
TEST_F(GeocodingTest, AFirstRequestNamesTheContextItCreates) {
    startController();
    LocationInfos::AddressInputInfo address;
    address.currentCity = "Springfield";
    struct Case {
        std::function<int()> request;
        // The number under which the context appears in the log. The four kinds of request have
        // four different ones, so each is the first for its own context although all run in one
        // test.
        int instance;
        // Selects which of two lines is expected: true means the request line once and no error,
        // false the reverse. In both cases the call itself must return RESULT.
        bool asked;
    };
    const std::vector<Case> cases = {
        {[&] { return details(); }, 3, true},
        {[&] { return postCode("62701", true); }, 4, true},
        {[&] { return addressAt(39.8017, -89.6436); }, 5, false},
        {[&] { return coordinatesOf(address); }, 6, false},
    };
    for (const Case& c : cases) {
        const std::string instance = std::to_string(c.instance);
        SCOPED_TRACE(instance);
        ASSERT_EQ(c.request(), RESULT);
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG,
                                  " requesting LocationInputHandle for BL instance " + instance + " from PL"),
                  c.asked ? 1U : 0U);
        EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_ERROR, " no valid LocationInputHandle for BL instance " + instance),
                  c.asked ? 0U : 1U);
    }
}

// Once its context exists a request goes to the engine before its call is completed.
static std::string g_sentOperation;
// These are globals because the record's routine is a plain function pointer, which cannot carry
// the name of the operation or a place for the result. The test sets and reads them only while no
// call is under way.
static std::size_t g_sentAtAnswer = 0;
template <class Record>
void countSentAtAnswer(Record& record) {
    // The status is noted first, so that `call` still finds its answer. Then the engine calls made
    // up to this moment are counted; a request sent only after completion would be missing from
    // that number.
    recordAnswer(record);
    g_sentAtAnswer = control::callCount("addr::LocationInput", g_sentOperation);
}

TEST_F(GeocodingTest, WithItsContextThereARequestIsSentBeforeItsCallIsCompleted) {
    startController();
    LocationInfos::AddressInputInfo address;
    address.currentCity = "Springfield";
    struct Case {
        const char* operation;
        std::function<int(bool)> request;  // true: counts what was sent when answered
    };
    // Works for all the record types because the parameter is generic. The record type is
    // recovered from the argument by std::decay_t, since the matching instance of
    // countSentAtAnswer has to be named.
    auto counted = [](auto& r, bool count) {
        using Record = std::decay_t<decltype(r)>;
        if (count) r.m_Routine = &countSentAtAnswer<Record>;
    };
    // ReverseGeocode appears twice, once for the details and once for the address at a coordinate.
    // These use different contexts, so the last row also begins with a request that has to create
    // its context.
    const std::vector<Case> cases = {
        {"ReverseGeocode",
         [&](bool count) {
             return call<LocationInput::RequestLocationDetailsRecord>(
                 &LocationInput::RequestLocationDetails,
                 [&](LocationInput::RequestLocationDetailsRecord& r) { counted(r, count); });
         }},
        {"ReverseAddressCompletion",
         [&](bool count) {
             return call<LocationInput::RequestAddressElementsForPostCodeRecord>(
                 &LocationInput::RequestAddressElementsForPostCode,
                 [&](LocationInput::RequestAddressElementsForPostCodeRecord& r) {
                     r.m_Argument.postCode = "62701";
                     counted(r, count);
                 });
         }},
        {"MatchAddress",
         [&](bool count) {
             return call<LocationInput::RequestGeoCoordinatesWithAddressRecord>(
                 &LocationInput::RequestGeoCoordinatesWithAddress,
                 [&](LocationInput::RequestGeoCoordinatesWithAddressRecord& r) {
                     r.m_Argument.addressInfo = address;
                     counted(r, count);
                 });
         }},
        {"ReverseGeocode",
         [&](bool count) {
             return call<LocationInput::RequestAddressWithGeoCoordinatesRecord>(
                 &LocationInput::RequestAddressWithGeoCoordinates,
                 [&](LocationInput::RequestAddressWithGeoCoordinatesRecord& r) {
                     r.m_Argument.coordinate.latitude = 39.8017;
                     r.m_Argument.coordinate.longitude = -89.6436;
                     counted(r, count);
                 });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        g_sentOperation = c.operation;
        // Taken per row because of the repeated operation. If the first row sends two, the last
        // row starts at 2, waits for the third call and expects to find 4 when its second request
        // is answered.
        const std::size_t before = control::callCount("addr::LocationInput", c.operation);
        // The first request is sent from its context's creation.
        ASSERT_EQ(c.request(false), RESULT);
        // Once the first request has gone out, its context must exist. Only then is the second one
        // in the situation the test is about.
        ASSERT_TRUE(control::waitForCall("addr::LocationInput", c.operation, before + 1,
                                         std::chrono::seconds(20)));
        // Cleared so that a counted call whose routine never ran cannot pass with the number from
        // the row before.
        g_sentAtAnswer = 0;
        ASSERT_EQ(c.request(true), RESULT);
        EXPECT_EQ(g_sentAtAnswer, before + 2);
    }
}

TEST_F(GeocodingTest, PostCodesAreCompletedAsWholeCodesWhateverTheHmiAsks) {
    startController();
    struct Case {
        const char* postCode;
        bool exact;
        // The expected names consist of country, state, city and post code. An empty list here
        // still means a published answer: `next` waits for a value in these rows too, so finding
        // nothing must not end in silence.
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        // The first request waits for its context, the others go out at once.
        {"62701", false, {"United States Illinois Springfield 62701"}},
        {"62701", true, {"United States Illinois Springfield 62701"}},
        // A partial code finds nothing, also when the HMI asks for prefixes.
        {"627", false, {}},
        {"627", true, {}},
        {"nw1 6xe", true, {"United Kingdom England London NW1 6XE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.postCode) + (c.exact ? " exact" : " prefix"));
        // The two rows for 62701 expect the same list, so only the number of values can tell the
        // second answer from the first.
        const std::size_t before = countOf(m_postCodes);
        ASSERT_EQ(postCode(c.postCode, c.exact), RESULT);
        const auto list = next(m_postCodes, before).locationInfos;
        EXPECT_EQ(namesOf(list), c.names);
        EXPECT_EQ(list.countOfAllLocations, c.names.size());
        EXPECT_FALSE(list.areResultsOutstanding);
        for (std::size_t i = 0; i < list.locationInfos.size(); ++i) {
            // The numbering begins at 0 in each list and does not go on from the previous answer.
            EXPECT_EQ(list.locationInfos[i].index, i);
            EXPECT_FALSE(list.locationInfos[i].coordinateValid);
        }
        if (std::string(c.postCode) == "62701") {
            // The coordinate is filled in even though coordinateValid is false, as checked above.
            // Whoever uses these elements cannot go by the flag alone.
            EXPECT_NEAR(list.locationInfos.at(0).coordinate.latitude, 39.8017, 1e-6);
        }
    }
    // The context was created once, by the first request, and kept; every completion was asked
    // as an exact match.
    EXPECT_EQ(control::callCount("addr::LocationInput", "CreateLocationInput"), 1U);
    std::size_t completions = 0;
    for (const auto& c : control::calls("addr::LocationInput")) {
        if (c.operation != "ReverseAddressCompletion") continue;
        ++completions;
        // The fourth argument in the journal is the exact-match flag. It is "true" for all five
        // requests, including the two whose rows ask for prefixes.
        EXPECT_EQ(c.arguments.at(3), "true");
    }
    EXPECT_EQ(completions, cases.size());
}

TEST_F(GeocodingTest, ACoordinateGivesItsAddressWithoutStreetOrHouseNumber) {
    startController();
    struct Case {
        double latitude, longitude;
        const char* country;
        const char* state;
        const char* city;
    };
    // The first coordinate is slightly off the 39.8017, -89.6436 used elsewhere for Springfield,
    // so the lookup must find the nearest place and not only an exact hit.
    const std::vector<Case> cases = {
        {39.8020, -89.6440, "United States", "Illinois", "Springfield"},
        {51.5238, -0.1585, "United Kingdom", "England", "London"},
        {0.0, 0.0, "", "", ""},  // off the map: an empty address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city);
        const std::size_t before = countOf(m_fromCoordinates);
        ASSERT_EQ(addressAt(c.latitude, c.longitude), RESULT);
        const auto info = next(m_fromCoordinates, before).addressInfo;
        EXPECT_EQ(info.currentCountry, c.country);
        EXPECT_EQ(info.currentState, c.state);
        EXPECT_EQ(info.currentCity, c.city);
        // The London coordinate is the one for which the details test below gets Baker Street. The
        // engine knows the street there; this request leaves it out.
        EXPECT_EQ(info.currentStreet, "");
        EXPECT_EQ(info.currentHouseNumber, "");
    }
    // Three requests, one context: the first created it and the others used it again. In the same
    // way the line about the missing handle, checked next, comes once and not three times.
    EXPECT_EQ(control::callCount("addr::LocationInput", "CreateLocationInput"), 1U);
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_ERROR,
                              " no valid LocationInputHandle for BL instance 5"),
              1U);
}

// The address found is written over the current location: what it does not name (here the
// house number and the cross street the caller gave) stays.
TEST_F(GeocodingTest, TheCurrentLocationsDetailsAreWrittenOverItsAddressOrReportOffMap) {
    startController();
    // Cross street and house number are given by the caller so that it can be seen afterwards
    // which fields the lookup overwrites.
    bl::mgr::common::BLLocation location("Somewhere", 51.5238, -0.1585);
    location.setCrossStreet("Old Road");
    location.setHouseNumber("7");
    onMain([&] { m_controller->setLocation(location); });
    // Counted after setLocation, which publishes details itself. A count taken earlier would let
    // `next` return that value before the engine had answered.
    const std::size_t before = countOf(m_details);
    ASSERT_EQ(details(), RESULT);
    const auto infos = next(m_details, before).locationDetailInfos;
    ASSERT_FALSE(infos.locationDetails.empty());
    EXPECT_EQ(infos.locationDetails.back().typeName, "Name");
    EXPECT_EQ(infos.locationDetails.back().content, "51.5238,-0.1585");
    onMain([this] {
        const auto now = m_controller->getLocation();
        // Street and post code come from the engine, while the two fields set above have survived
        // the answer.
        EXPECT_EQ(now.getStreetString(), "Baker Street");
        EXPECT_EQ(now.getZipcodeString(), "NW1 6XE");
        EXPECT_EQ(now.getCrossStreetString(), "Old Road");
        EXPECT_EQ(now.getHouseNumberString(), "7");
    });
    // An address with a house number and no crossing: the house number is the engine's, the
    // cross street stays.
    std::string handle;
    // The handle of the details context is not offered by the controller here, so it is taken from
    // the journal, as the second argument of the last ReverseGeocode. The update made up below
    // must carry it to be taken for an answer in that context.
    for (const auto& c : control::calls("addr::LocationInput"))
        if (c.operation == "ReverseGeocode") handle = c.arguments.at(1);
    ASSERT_FALSE(handle.empty());
    const std::size_t numbered = countOf(m_details);
    onMain([&] {
        // The address in this update holds nothing but a house number, so just that field may
        // change. Street and cross street show below that the others were not emptied.
        m_controller->onContentUpdated(static_cast<std::uint8_t>(std::stoi(handle)), true, {},
                                       {{pellium::addr::SELCRIT_HOUSENUMBER, std::string("221B")}});
    });
    next(m_details, numbered);
    onMain([this] {
        const auto now = m_controller->getLocation();
        EXPECT_EQ(now.getHouseNumberString(), "221B");
        EXPECT_EQ(now.getCrossStreetString(), "Old Road");
        EXPECT_EQ(now.getStreetString(), "Baker Street");
    });

    // Nothing near the coordinate: the error attribute, the details as they were.
    onMain([this] { m_controller->setLocation(bl::mgr::common::BLLocation("Sea", 0.0, -30.0)); });
    // Again counted after setLocation, as that call has already published details for the new
    // place. The comparison at the end then covers only what the failed lookup did.
    const std::size_t detailsBefore = countOf(m_details);
    const std::size_t errorsBefore = countOf(m_detailsError);
    ASSERT_EQ(details(), RESULT);
    const auto error = next(m_detailsError, errorsBefore);
    // The request itself was answered with RESULT. That nothing was found is reported through this
    // separate attribute, so a client has to watch both.
    EXPECT_EQ(error.locationError, LocationInfos::LocationError::LOCATION_IS_OFF_MAP);
    EXPECT_EQ(countOf(m_details), detailsBefore);
}

// The name line shows the coordinate on the positions' grid: 51.52385 lies just below the
// rounding step there (51.5238...), as -0.15845 lies just above it (-0.15844...).
TEST_F(GeocodingTest, TheDetailsNameTheCoordinateOnThePositionsGrid) {
    startController();
    const std::size_t errors = countOf(m_detailsError);
    ASSERT_EQ(details(), RESULT);  // creates the context and resolves (0, 0): off the map
    next(m_detailsError, errors);
    std::string handle;
    for (const auto& c : control::calls("addr::LocationInput"))
        if (c.operation == "ReverseGeocode") handle = c.arguments.at(1);
    ASSERT_FALSE(handle.empty());
    const std::size_t before = countOf(m_details);
    onMain([&] {
        // The coordinate is passed in through a content update because it has to be exactly this
        // number. Through setLocation and the engine it would be that of the place found.
        m_controller->onContentUpdated(static_cast<std::uint8_t>(std::stoi(handle)), true, {},
                                       {{pellium::addr::SELCRIT_LATITUDE, 51.52385},
                                        {pellium::addr::SELCRIT_LONGITUDE, -0.15845},
                                        {pellium::addr::SELCRIT_CITY, std::string("London")}});
    });
    const auto infos = next(m_details, before).locationDetailInfos;
    ASSERT_FALSE(infos.locationDetails.empty());
    // Four decimals are shown. Rounding the written decimals, with halves going away from zero,
    // would give 51.5239 and -0.1585, so both values show that the text is made from the grid
    // position.
    EXPECT_EQ(infos.locationDetails.back().content, "51.5238,-0.1584");
}

TEST_F(GeocodingTest, AnEngineRefusalOfTheDetailsIsReportedAsAnInternalFailure) {
    startController();
    const std::size_t before = countOf(m_detailsError);
    ASSERT_EQ(details(), RESULT);  // creates the context and resolves (0, 0): off the map
    next(m_detailsError, before);
    // Scripted only after the first lookup, so that the context was created and answered in the
    // usual way and the refusal meets a request in a working context.
    control::scriptReply<pellium::addr::LocationInput>(
        "ReverseGeocode", [](pellium::addr::LocationInput::IListener& l, pellium::Ticket t) {
            l.onReverseGeocodeError(t, 9);
        });
    ASSERT_EQ(details(), RESULT);
    // The off-map report of the first lookup has already added one value, so `before` + 1 has been
    // reached and only a second report ends the wait.
    EXPECT_EQ(next(m_detailsError, before + 1).locationError,
              LocationInfos::LocationError::INTERNAL_FAILURE);
}

TEST_F(GeocodingTest, AnAddressGivesTheCoordinateAndLeavesTheFormBasedInputAlone) {
    startController();
    LocationInfos::AddressInputInfo address;
    address.currentCountry = "United States";
    address.currentCity = "Dallas";
    const std::size_t before = countOf(m_toCoordinates);
    ASSERT_EQ(coordinatesOf(address), RESULT);
    const auto found = next(m_toCoordinates, before).coordinate;
    EXPECT_NEAR(found.latitude, 32.7809, 1e-6);
    EXPECT_NEAR(found.longitude, -96.7997, 1e-6);
    // The address was matched without being set in an input context, so an entry the user has
    // under way is not replaced by this request.
    EXPECT_EQ(control::callCount("addr::LocationInput", "SetAddress"), 0U);

    // No such city: nothing is published.
    address.currentCity = "Atlantis";
    ASSERT_EQ(coordinatesOf(address), RESULT);
    // The first MatchAddress was for Dallas, the second is for Atlantis. Waiting for it makes sure
    // that the fruitless search has been sent before the next request follows.
    ASSERT_TRUE(control::waitForCall("addr::LocationInput", "MatchAddress", 2,
                                     std::chrono::seconds(20)));
    ASSERT_EQ(coordinatesOf(LocationInfos::AddressInputInfo()), RESULT);  // a later request answers
    ASSERT_TRUE(waitOnMain([&] { return m_toCoordinates.values().size() >= before + 2; }));
    // The wait above is content with two or more. This check rules out a third value, which is
    // what a publication for Atlantis would have added.
    EXPECT_EQ(countOf(m_toCoordinates), before + 2);  // Dallas, then the empty address
}

TEST_F(GeocodingTest, ACrossRoadIsFoundByItsSearchText) {
    startController();
    EXPECT_EQ(crossRoad("Elm"), RESULT);  // no input context yet: nothing stored
    openInput();
    choose(Category::COUNTRY, "United States",
           [](const LocationInfos::AddressInputInfo& i) { return i.isCitySelectable; });
    choose(Category::CITY, "Springfield",
           [](const LocationInfos::AddressInputInfo& i) { return i.isStreetSelectable; });
    choose(Category::STREET, "Main Street",
           [](const LocationInfos::AddressInputInfo& i) { return i.currentStreet == "Main Street"; });
    // A crossing can only be looked for once a street is set, so country, city and street are
    // entered first and the category is changed last.
    chooseCategory(Category::CROSS_STREET);
    // Two lower-case letters must find "Elm Street". The call only stores the text; the matching
    // list comes with the element request that follows.
    ASSERT_EQ(crossRoad("el"), RESULT);
    const std::size_t seen = listCount();
    ASSERT_EQ(requestElements(0, 10), RESULT);
    const auto list = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return !l.locationInfos.empty();
    });
    // Named with the street it crosses.
    EXPECT_EQ(namesOf(list), std::vector<std::string>{"Elm Street and Main Street"});
    ASSERT_EQ(select(list.locationInfos[0]), RESULT);
    // The list names the crossing with both streets, but the address keeps them apart: only "Elm
    // Street" may end up as the cross street, and the street chosen before must stay.
    waitForInfo([](const LocationInfos::AddressInputInfo& i) {
        return i.currentCrossStreet == "Elm Street" && i.currentStreet == "Main Street";
    });
}

// -- The search time-out --------------------------------------------------------------------

using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;

using qztest::ManualTimers;

// Adds timers that elapse only when the test says so, and brings the input to the country level,
// from which a search can be started. A time-out can thus be tested without waiting for it.
class SearchTimeOutTest : public LocationInputControllerTest {
protected:
    void SetUp() override {
        LocationInputControllerTest::SetUp();
        onMain([this] {
            // Passed on after the controller has been built and before it is started, so every
            // time-out of the test runs on m_timers. These belong to the fixture, and TearDown has
            // freed the controller by the time they are destroyed.
            m_controller->setTimerMgr(qz::comm::DynamicProxy<TimerMgr>(qz::comm::LocalProxy<TimerMgr>(
                m_main, qz::core::AutoPtr<TimerMgr>(&m_timers, nullptr))));
        });
        startController();
        openInput();
        chooseCategory(Category::COUNTRY);
    }
    bool timerRunning() {
        bool running = false;
        onMain([&] { running = m_controller->searchTimerRunning(); });
        return running;
    }
    ManualTimers m_timers;
};

TEST_F(SearchTimeOutTest, ASearchWithoutAnswerEndsWithTheTimeOutFlag) {
    // The engine does reply, but with an error. The test expects the time-out to run on
    // regardless, so a search error does not end the search for the user; only the time-out does.
    control::setReply<pellium::addr::LocationInput>(
        "Search", [](pellium::addr::LocationInput::IListener& l, pellium::Ticket t) {
            l.onSearchError(t, 5);
        });
    ASSERT_EQ(requestElements(0, 20), RESULT);
    ASSERT_TRUE(control::waitForCall("addr::LocationInput", "Search", 1, std::chrono::seconds(20)));
    // A second request while it runs does not extend it.
    ASSERT_EQ(requestElements(0, 20), RESULT);
    // One delay after two requests. Had the second request started the time-out again, the vector
    // would hold two.
    EXPECT_EQ(m_timers.delays(), std::vector<std::int64_t>{10000000});
    const std::size_t seen = listCount();
    m_timers.fire();
    const auto list = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        // The flag tells this list from an ordinary empty result, which a search without matches
        // would also publish.
        return l.isSearchTimeOut;
    });
    EXPECT_TRUE(list.locationInfos.empty());
    EXPECT_FALSE(timerRunning());
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_ERROR, "Search address timeout"), 1U);
}

TEST_F(SearchTimeOutTest, AnswersStopTheTimeOut) {
    // A window: the list arrives and the time-out is stopped.
    std::size_t seen = listCount();
    ASSERT_EQ(requestElements(0, 20), RESULT);
    const auto countries = waitForList(seen, [](const LocationInfos::LocationInfos& l) {
        return !l.locationInfos.empty();
    });
    EXPECT_FALSE(countries.isSearchTimeOut);
    // Waited for, as the timer may be stopped a moment after the list has been published. The
    // timers themselves are then asked too, so the controller's own view and the service agree.
    ASSERT_TRUE(waitOnMain([this] { return !m_controller->searchTimerRunning(); }));
    EXPECT_EQ(m_timers.running(), 0U);

    // A selection: the engine's content update answers it, no time-out follows.
    m_info.clear();
    ASSERT_EQ(select(byName(countries, "United States")), RESULT);
    waitForInfo([](const LocationInfos::AddressInputInfo& i) {
        return i.currentCountry == "United States";
    });
    ASSERT_TRUE(waitOnMain([this] { return !m_controller->searchTimerRunning(); }));
    // One delay for the window and one for the selection: a selection is guarded by the time-out
    // as well, although its answer is a content update and not a list.
    EXPECT_EQ(m_timers.delays().size(), 2U);

    // An undo stops a search still waiting.
    control::scriptNoReply<pellium::addr::LocationInput>("Search");
    chooseCategory(Category::CITY);
    ASSERT_EQ(requestElements(0, 20), RESULT);
    EXPECT_TRUE(timerRunning());
    ASSERT_EQ(undo(), RESULT);
    // Not waited for: the timer must be off as soon as the undo has been answered.
    EXPECT_FALSE(timerRunning());
    m_timers.fire();  // nothing is left running
    // An empty job that returns once the main agent has got to it. A time-out queued by fire()
    // would have been handled and logged by then, so the count of 0 below means something.
    onMain([] {});
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_ERROR, "Search address timeout"), 0U);
}

// -- Hierarchical input ---------------------------------------------------------------------

class HierarchicalInputTest : public LocationInputControllerTest {
protected:
    // Only the parts given are entered in the record, keyed by category. An empty map therefore
    // makes a request without any address, which is a case of its own.
    int hierarchical(const std::map<Category, std::string>& parts) {
        return call<LocationInput::StartFormHierarchicalAddressInputRecord>(
            &LocationInput::StartFormHierarchicalAddressInput,
            [&](LocationInput::StartFormHierarchicalAddressInputRecord& r) {
                for (const auto& part : parts) r.m_Argument.addressElement[part.first] = part.second;
            });
    }
};

TEST_F(HierarchicalInputTest, TheCandidateAgreeingInEveryPartBecomesTheFormBasedAddress) {
    startController();
    // Without a context the input creates it; then it starts over in the one it has. Lower-case
    // parts agree with the engine's names.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        m_info.clear();
        // The street differs between the two rounds. With the same one, the second wait could not
        // tell its own result from what the first round had left in the context.
        ASSERT_EQ(hierarchical({{Category::COUNTRY, "united states"},
                                {Category::CITY, "springfield"},
                                {Category::STREET, open ? "main street" : "elm street"}}),
                  RESULT);
        const std::string street = open ? "Main Street" : "Elm Street";
        const auto info = waitForInfo([&](const LocationInfos::AddressInputInfo& i) {
            return i.currentStreet == street;
        });
        EXPECT_EQ(info.currentCity, "Springfield");
        // The state was not among the parts. It is filled in from the engine's candidate, just as
        // the spelling of the names is.
        EXPECT_EQ(info.currentState, "Illinois");
        EXPECT_TRUE(info.isValidDestination);
    }
    // The second round used the context the first one had created, even though it started the
    // address over.
    EXPECT_EQ(control::callCount("addr::LocationInput", "CreateLocationInput"), 1U);
    const auto matches = control::calls("addr::LocationInput");
    std::size_t matched = 0;
    for (const auto& c : matches) {
        if (c.operation != "MatchAddress") continue;
        ++matched;
        EXPECT_EQ(c.arguments.at(2), "3");  // three parts, matched exactly and whole
        EXPECT_EQ(c.arguments.at(3), "true");
        EXPECT_EQ(c.arguments.at(4), "true");
    }
    EXPECT_EQ(matched, 2U);
}

TEST_F(HierarchicalInputTest, NoCandidatePublishesTheListAndAnEmptyAddressClearsTheInput) {
    startController();
    openInput();
    const std::size_t seen = listCount();
    // Finding no candidate is not an error of the call. The user interface learns of it from the
    // empty list.
    ASSERT_EQ(hierarchical({{Category::CITY, "Atlantis"}}), RESULT);
    waitForList(seen, [](const LocationInfos::LocationInfos& l) { return l.locationInfos.empty(); });

    const std::size_t before = control::callCount("addr::LocationInput", "SetAddress");
    m_info.clear();
    ASSERT_EQ(hierarchical({}), RESULT);
    // Compared without a wait, so SetAddress must have been sent to the engine before the call
    // returned. With no parts there is nothing to match, and the empty address is set directly.
    EXPECT_EQ(control::callCount("addr::LocationInput", "SetAddress"), before + 1);
    waitForInfo([](const LocationInfos::AddressInputInfo& i) {
        return i.currentCountry.empty() && i.isCountrySelectable;
    });

    // The session is taken away while the context still exists. The same kind of request that was
    // accepted above must now be refused, so an existing context does not replace the session.
    onMain([this] { m_controller->onSessionHandleChanged(0); });
    EXPECT_EQ(hierarchical({{Category::CITY, "Dallas"}}), ERROR);
}

// Every new address set after a reset of the context finds the history empty, and says so at
// ERROR: the form-based start, the hierarchical input of no parts and its taken candidate.
TEST_F(HierarchicalInputTest, ANewAddressAfterTheResetLogsTheEmptyHistoryAtError) {
    const std::string line = " cannot clean input history for new address, the input history is empty";
    struct Path {
        const char* name;
        std::function<int()> start;
        // Describes the info that shows the path has finished. The three differ because the first
        // two end in an empty address and the last in a complete one.
        std::function<bool(const LocationInfos::AddressInputInfo&)> shown;
    };
    const std::vector<Path> paths = {
        {"form-based start", [this] { return startInput(); },
         [](const LocationInfos::AddressInputInfo& i) { return i.isCountrySelectable; }},
        {"hierarchical, no parts", [this] { return hierarchical({}); },
         [](const LocationInfos::AddressInputInfo& i) {
             return i.currentCountry.empty() && i.isCountrySelectable;
         }},
        {"hierarchical, taken candidate",
         [this] {
             return hierarchical({{Category::COUNTRY, "united states"},
                                  {Category::CITY, "springfield"},
                                  {Category::STREET, "main street"}});
         },
         [](const LocationInfos::AddressInputInfo& i) { return i.currentStreet == "Main Street"; }},
    };
    startController();
    // The input is opened once before the loop, so all three paths start over in an existing
    // context. What this opening logs itself is left out by the count taken in each round.
    openInput();
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const std::size_t errors = m_capture.count(qz::base::log::LEVEL_ERROR, line);
        m_info.clear();
        ASSERT_EQ(path.start(), RESULT);
        waitForInfo(path.shown);
        // The line need not have been written when the awaited info appears, so it is waited for
        // separately. Equality also requires that the path writes it once and not several times.
        EXPECT_TRUE(waitOnMain(
            [&] { return m_capture.count(qz::base::log::LEVEL_ERROR, line) == errors + 1; }));
    }
    // The same text must not come at DEBUG in any of the paths, nor in the opening before them.
    EXPECT_EQ(m_capture.count(qz::base::log::LEVEL_DEBUG, line), 0U);
}
