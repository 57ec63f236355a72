// The stand-in engine's address input: a context walks country, city, street and house
// number; the speller completes and offers next characters; searches give windows and the
// starting-letter offsets; full-width digits are read as digits; unknown handles and entries
// are refused.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include "EventLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace addr = pellium::addr;
using pellium::Ticket;
using Lines = std::vector<std::string>;

// Each printed element starts with a space, so a non-empty result does too and an empty address
// gives an empty string. Elements holding neither text nor a double are left out.
std::string textOf(const addr::AddressList& address) {
    std::string out;
    for (const auto& element : address) {
        // The pointer form of boost::get returns null on a type mismatch instead of throwing,
        // which lets the branches probe the variant in turn.
        if (const auto* text = boost::get<std::string>(&element.value)) {
            out += " " + std::to_string(element.selectionCriterion) + "=" + *text;
        } else if (boost::get<double>(&element.value) != nullptr) {
            // The number itself is masked, so expected lines pin down that a value is present and
            // where it stands, but not how much it is.
            out += " " + std::to_string(element.selectionCriterion) + "=#";
        }
    }
    return out;
}

// Writes each event as a line.
class InputRecorder : public addr::LocationInput::IListener, public platformtest::EventLines {
public:
    void onCreateLocationInput(Ticket ticket, addr::LocationInputHandle h) override {
        // The ticket is printed as an integer to show that the caller's value comes back: ticket 1
        // with handle 1 reads "1 1", a null ticket reads "0 1".
        add("onCreateLocationInput " + std::to_string(reinterpret_cast<std::uintptr_t>(ticket)) +
            " " + std::to_string(h));
    }
    void onCreateLocationInputError(Ticket, int32_t code) override {
        add("onCreateLocationInputError " + std::to_string(code));
    }
    void onSetAddress(Ticket) override { add("onSetAddress"); }
    void onSetAddressError(Ticket, int32_t code) override {
        add("onSetAddressError " + std::to_string(code));
    }
    void onSetSelectionCriterion(Ticket) override { add("onSetSelectionCriterion"); }
    void onSpell(Ticket) override { add("onSpell"); }
    void onSearch(Ticket) override { add("onSearch"); }
    void onGetListOffsets(Ticket) override { add("onGetListOffsets"); }
    void onRequestListUpdate(Ticket) override { add("onRequestListUpdate"); }
    void onSelectEntry(Ticket) override { add("onSelectEntry"); }
    void onSelectEntryError(Ticket, int32_t code) override {
        add("onSelectEntryError " + std::to_string(code));
    }
    void onCurrentSelectionCriterion(addr::LocationInputHandle h, uint16_t c) override {
        add("criterion " + std::to_string(h) + " " + std::to_string(c));
    }
    void onSearchStatus(addr::LocationInputHandle, uint16_t status) override {
        add("status " + std::to_string(status));
    }
    void onSpellResult(addr::LocationInputHandle, const std::string& unique,
                       const std::string& valid, bool full) override {
        // The quotes keep empty texts visible, as in "spell '' 'AGU日' partial".
        add("spell '" + unique + "' '" + valid + "' " + (full ? "full" : "partial"));
    }
    void onSearchResultList(addr::LocationInputHandle, uint16_t total, uint16_t offset,
                            uint16_t size, const addr::ResultListWindow& window) override {
        std::string line = "list " + std::to_string(total) + " " + std::to_string(offset) + " " +
                           std::to_string(size);
        // substr(1) drops the leading space from textOf. It throws std::out_of_range on an empty
        // string, so every entry needs at least one text or double element.
        for (const auto& entry : window) line += " [" + textOf(entry).substr(1) + "]";
        add(line);
    }
    void onCharacterOffsetsInResultList(addr::SessionHandle, addr::LocationInputHandle,
                                        const addr::CharacterOffsets& offsets) override {
        std::string line = "offsets";
        for (const auto& o : offsets) line += " " + o.character + "=" + std::to_string(o.offset);
        add(line);
    }
    void onContentUpdated(addr::LocationInputHandle h, bool guidable,
                          const addr::SelectionCriteria& available,
                          const addr::AddressList& address) override {
        std::string line = "content " + std::to_string(h) + (guidable ? " guidable" : "") + " next";
        for (uint16_t c : available) line += " " + std::to_string(c);
        // The bar separates the criteria offered next from the address. With an empty address the
        // line ends at the bar, as in "content 1 next 166 |".
        add(line + " |" + textOf(address));
    }
    void onAvailable(addr::LocationInput*) override { add("onAvailable"); }
    void onEventsPending(addr::LocationInput* service) override {
        // Drains the queue: dispatchEvents is repeated until it returns false, and the events
        // reach the overrides above, which turn them into lines.
        while (service->dispatchEvents(this)) {
        }
    }
};

class LocationInputStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<addr::LocationInput>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_input = m_client->getLocationInput();
        ASSERT_TRUE(m_input->addListener(&m_recorder));
        // Taking this line off here keeps it out of the first answer a test reads.
        ASSERT_EQ(m_recorder.next(1), Lines{"onAvailable"});
        // The tests read a request's answer together with the notifications subscribed here, hence
        // their next(2) and next(4).
        m_input->subscribeContentUpdated();
        m_input->subscribeCurrentSelectionCriterion();
        m_input->subscribeSearchResultList();
        m_input->subscribeSearchStatus();
        m_input->subscribeSpellResult();
        m_input->subscribeCharacterOffsetsInResultList();
    }
    void TearDown() override {
        // The recorder is detached while the client still exists; m_input came from that client
        // and is not used after release().
        m_input->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    addr::LocationInput* m_input = nullptr;
    InputRecorder m_recorder;
};

// The steps build on one another: choose a criterion, search, then select from the list just
// found. ASSERT stops the test at the first mismatch, since later expectations rely on the state
// left by earlier steps.
TEST_F(LocationInputStandInTest, AContextWalksTheAddressLevels) {
    m_input->createLocationInput(1, reinterpret_cast<Ticket>(std::uintptr_t(1)));
    ASSERT_EQ(m_recorder.next(1), Lines{"onCreateLocationInput 1 1"});
    m_input->setAddress(1, 1, {}, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSetAddress", "content 1 next 166 |"}));

    m_input->setSelectionCriterion(1, 1, 166, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSetSelectionCriterion", "criterion 1 166"}));
    // "u" completes to what both matches share; the next characters are theirs.
    m_input->spell(1, 1, "u", 10, nullptr);
    // Case is ignored, and the text is extended as far as the matches agree. K and S are the
    // characters where the two entries beginning "United " part.
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSpell", "spell 'United ' 'KS' partial"}));
    // The character is added to the completed text, not to the typed "u": "United " plus "S"
    // leaves one match, so nothing more is offered.
    m_input->spell(1, 1, "S", 10, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSpell", "spell 'United States' '' full"}));
    // Deleting a character of an unambiguous text completes it again.
    m_input->spell(1, 1, "\b", 10, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSpell", "spell 'United States' '' full"}));
    // A carriage return clears the text. The characters offered are then the initials of all five
    // countries, with U given once although two entries share it.
    m_input->spell(1, 1, "\r", 10, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSpell", "spell '' 'AGU日' partial"}));

    // An empty text matches all five entries; the window holds the first two. The list arrives
    // between the two status lines, which is why later searches read index 2 of four.
    m_input->search(1, 1, "", 2, nullptr);
    ASSERT_EQ(m_recorder.next(4), (Lines{"onSearch", "status 193",
                                         "list 5 0 2 [166=Australia] [166=Germany]", "status 194"}));
    // An offset is the position of the first entry with that initial: U=2 although entry 3 also
    // starts with U. B has no entry and gives -1.
    m_input->getListOffsets(1, 1, "ABGU", false, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onGetListOffsets", "offsets A=0 B=-1 G=1 U=2"}));
    // Five entries are asked for from offset 3, but two of the five remain, so the reported size
    // is 2.
    m_input->requestListUpdate(1, 1, 3, 5, nullptr);
    ASSERT_EQ(m_recorder.next(2),
              (Lines{"onRequestListUpdate", "list 5 3 2 [166=United States] [166=日本]"}));
    // The index counts from the start of the whole list, not of the window: United States is 3
    // here, though it came first in the window just sent.
    m_input->selectEntry(1, 1, 3, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSelectEntry", "content 1 next 168 | 166=United States"}));

    // One request at a time from here: each waits for its answer and notifications.
    m_input->setSelectionCriterion(1, 1, 168, nullptr);
    ASSERT_EQ(m_recorder.next(2), (Lines{"onSetSelectionCriterion", "criterion 1 168"}));
    m_input->search(1, 1, "spr", 5, nullptr);
    ASSERT_EQ(m_recorder.next(4)[2], "list 1 0 1 [167=Illinois 168=Springfield 160=# 161=#]");
    // The entry carries its state as well as the city, so one selection fills both 167 and 168.
    m_input->selectEntry(1, 1, 0, nullptr);
    ASSERT_EQ(m_recorder.next(2)[1],
              "content 1 next 170 | 166=United States 167=Illinois 168=Springfield 160=# 161=#");
    m_input->setSelectionCriterion(1, 1, 170, nullptr);
    ASSERT_EQ(m_recorder.next(2).size(), 2U);
    m_input->search(1, 1, "M", 5, nullptr);
    ASSERT_EQ(m_recorder.next(4)[2], "list 1 0 1 [169=62701 170=Main Street 160=# 161=#]");
    m_input->selectEntry(1, 1, 0, nullptr);
    // The address grows with each selection, but 160 and 161 appear once: those of the street take
    // the place of those of the city and now stand at the end.
    ASSERT_EQ(m_recorder.next(2)[1],
              "content 1 guidable next 171 172 | 166=United States 167=Illinois 168=Springfield "
              "169=62701 170=Main Street 160=# 161=#");

    // House numbers, typed as the BL sends them: full-width digits.
    m_input->setSelectionCriterion(1, 1, 171, nullptr);
    ASSERT_EQ(m_recorder.next(2).size(), 2U);
    m_input->spell(1, 1, "\xEF\xBC\x91", 5, nullptr);  // full-width 1
    // A text can be full and still be extended: '1' is reported as full while 0 and 2 may follow.
    EXPECT_EQ(m_recorder.next(2)[1], "spell '1' '02' full");
    m_input->search(1, 1, "\xEF\xBC\x91\xEF\xBC\x92", 5, nullptr);  // full-width 12
    EXPECT_EQ(m_recorder.next(4)[2], "list 1 0 1 [171=12 160=# 161=#]");
    m_input->selectEntry(1, 1, 0, nullptr);
    const Lines complete = m_recorder.next(2);
    // Nothing between "next" and the bar means no further criterion is offered once the house
    // number is set.
    EXPECT_NE(complete[1].find("guidable next |"), std::string::npos) << complete[1];
    EXPECT_NE(complete[1].find("171=12"), std::string::npos) << complete[1];
}

// A refused request is answered by its error line, with a different code for each of the three
// cases here.
TEST_F(LocationInputStandInTest, UnknownContextsAndEntriesAreRefused) {
    m_input->createLocationInput(0, nullptr);
    ASSERT_EQ(m_recorder.next(1), Lines{"onCreateLocationInputError 4"});
    m_input->setAddress(1, 9, {}, nullptr);
    ASSERT_EQ(m_recorder.next(1), Lines{"onSetAddressError 1"});
    m_input->createLocationInput(1, nullptr);
    // The handle is 1, so the refused creation before it used up no number.
    ASSERT_EQ(m_recorder.next(1), Lines{"onCreateLocationInput 0 1"});
    // No search has run in this new context, so even index 0 names no entry.
    m_input->selectEntry(1, 1, 0, nullptr);
    ASSERT_EQ(m_recorder.next(1), Lines{"onSelectEntryError 3"});
    // The typed texts stay out of the journal.
    m_input->spell(1, 1, "Secret", 5, nullptr);
    // Waits for the answer and the result before the journal is read; their content is not checked
    // here.
    m_recorder.next(2);
    for (const auto& c : control::calls("addr::LocationInput")) {
        // Searching inside each argument also catches the text when it is embedded in a longer
        // one.
        for (const auto& argument : c.arguments) EXPECT_EQ(argument.find("Secret"), std::string::npos);
    }
}

}  // namespace
