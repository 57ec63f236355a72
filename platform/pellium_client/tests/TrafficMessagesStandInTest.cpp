// The stand-in engine's traffic messages: a list one client creates is announced to every
// listener with its content, its ids and messages are read with only the fields asked for, and
// unknown lists and ids are refused or left out; a traffic file the traffic control decodes adds
// its messages, and every list reports its update.

#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include "EventLines.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace traffic = qz::sdk::com::quellor::pellium::traffic;
using qz::sdk::com::quellor::pellium::Ticket;
using Lines = std::vector<std::string>;

std::string text(Ticket ticket) { return ticket == nullptr ? "null" : "data"; }

// Writes each event as a line.
class TrafficRecorder : public traffic::TrafficMessages::IListener, public platformtest::EventLines {
public:
    void onCreateList(Ticket, traffic::ListHandle handle) override {
        add("onCreateList " + std::to_string(handle));
    }
    void onListUpdate(traffic::ListHandle handle, uint32_t count) override {
        add("onListUpdate " + std::to_string(handle) + " " + std::to_string(count));
    }
    void onGetMessageIds(Ticket data, const std::vector<uint32_t>& ids) override {
        std::string line = "onGetMessageIds " + text(data);
        for (uint32_t id : ids) line += " " + std::to_string(id);
        add(line);
    }
    void onGetMessageIdsError(Ticket) override { add("onGetMessageIdsError"); }
    void onGetMessages(Ticket data, const std::vector<traffic::Message>& messages) override {
        std::string line = "onGetMessages " + text(data);
        for (const auto& m : messages) {
            line += " " + std::to_string(m.id) + ":";
            for (const auto& field : m.fields) line += std::to_string(field.first) + ",";
        }
        add(line);
    }
    void onAvailable(traffic::TrafficMessages*) override { add("onAvailable"); }
    void onEventsPending(traffic::TrafficMessages* service) override {
        while (service->dispatchEvents(this)) {
        }
    }
};

class TrafficMessagesStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<traffic::TrafficMessages>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_service = m_client->getTrafficMessages();
        for (TrafficRecorder* r : {&m_first, &m_second}) {
            ASSERT_TRUE(m_service->addListener(r));
            ASSERT_EQ(r->next(1), Lines{"onAvailable"});
        }
    }
    void TearDown() override {
        m_service->removeListener(&m_first);
        m_service->removeListener(&m_second);
        m_client->release();
        control::reset();
    }

    qz::sdk::PelliumClient* m_client = nullptr;
    traffic::TrafficMessages* m_service = nullptr;
    TrafficRecorder m_first;
    TrafficRecorder m_second;
};

TEST_F(TrafficMessagesStandInTest, AListOneClientCreatesIsFollowedByEveryListener) {
    m_service->registerListUpdate(nullptr);
    m_service->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
    // Only message 1 of the three lies along the route.
    for (TrafficRecorder* r : {&m_first, &m_second})
        EXPECT_EQ(r->next(2), (Lines{"onCreateList 1", "onListUpdate 1 1"}));
    m_service->createList("ALL", "", "", nullptr);
    EXPECT_EQ(m_first.next(2), (Lines{"onCreateList 2", "onListUpdate 2 3"}));

    traffic::MessageIdsTicket ticket;
    m_service->getMessageIds(2, &ticket);
    m_service->getMessageIds(9, &ticket);
    EXPECT_EQ(m_first.next(2), (Lines{"onGetMessageIds null 1 2 3", "onGetMessageIdsError"}));
}

TEST_F(TrafficMessagesStandInTest, MessagesCarryOnlyTheFieldsAskedForAndUnknownIdsAreLeftOut) {
    int data = 0;
    m_service->getMessages({3, 42, 1}, {traffic::FIELD_TEXTS, traffic::FIELD_DISTANCE, 77}, &data);
    EXPECT_EQ(m_first.next(1), Lines{"onGetMessages data 3:52,53, 1:52,53,"});
    m_service->getMessages({2}, {}, nullptr);
    EXPECT_EQ(m_first.next(1), Lines{"onGetMessages null 2:"});
}

TEST_F(TrafficMessagesStandInTest, ADecodedTrafficFileAddsItsMessagesToTheLists) {
    control::setAvailability<qz::sdk::com::quellor::pellium::traffic::TIControl>(
        control::Availability::AVAILABLE);
    qztest::TempDir dir;
    // Good lines, a known id replaced, and lines the stand-in does not read (binary TPEG, a
    // missing field, a bad number, id 0).
    dir.write("decoded.tpeg",
              "41;Stationary traffic;2500;48.2;11.6\n"
              "1;Congestion cleared;900;35.6;139.7\n"
              "\x01\x02\x03 binary\n"
              "42;no position;100\n"
              "43;bad distance;far;48.0;11.0\n"
              "0;zero;1;1;1\n");
    m_service->registerListUpdate(nullptr);
    m_service->createList("ONROUTE", "SORTBYROUTE", "FILTERROUTE", nullptr);
    EXPECT_EQ(m_first.next(2), (Lines{"onCreateList 1", "onListUpdate 1 1"}));
    m_client->getTIControl()->OpenTrafficBinaryFile(dir.file("decoded.tpeg"), 0, 0, {}, nullptr);
    EXPECT_EQ(m_first.next(1), Lines{"onListUpdate 1 2"});
    traffic::MessageIdsTicket ticket;
    m_service->getMessageIds(1, &ticket);
    EXPECT_EQ(m_first.next(1), Lines{"onGetMessageIds null 1 41"});
    const auto journal = control::calls("traffic::TIControl");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("OpenTrafficBinaryFile", journal.back().operation);
    EXPECT_EQ(dir.file("decoded.tpeg"), journal.back().arguments.at(0));
}

}  // namespace
