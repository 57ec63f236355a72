// The stand-in host services as a listener of the BL sees them: availability first, every
// request answered once with its token, response values only while subscribed, and nothing
// after the listener is removed.

#include "LocationStandIn.h"
#include "SpeechServiceStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace nav = qz::sdk::com::quellor::navigation;

// Records the callbacks it receives as short texts, from the service's thread.
class Journal {
public:
    // Runs on the service's thread while the test's thread may be waiting or reading, so the
    // entries are touched only under the mutex.
    void add(std::string entry) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.push_back(std::move(entry));
        m_Changed.notify_all();
    }
    // Returns as soon as at least `count` entries are there, or false after 20 s. It does not
    // notice surplus entries, which is why the tests drain the service before they compare the
    // whole list.
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return m_Entries.size() >= count; });
    }
    // Hands out a copy made under the lock, so the comparison does not race with a late callback.
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Entries;
};

// A token is a small number carried in a pointer and never dereferenced; tokenText turns it back,
// so token(3) is journaled as "3".
void* token(int n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(n)); }
std::string tokenText(void* t) { return std::to_string(reinterpret_cast<std::uintptr_t>(t)); }

// Answers are journaled with their token, response values with the playback number, so an entry
// shows which of the two it is. The results of an end and of a stop are left out of the text.
class SpeechJournal : public nav::SpeechService::IListener, public Journal {
public:
    void onAvailable(nav::SpeechService*) override { add("available"); }
    void onRequest_TtsPlay(void* t, std::uint32_t v) override {
        add("play " + tokenText(t) + " " + std::to_string(v));
    }
    void onRequest_TtsStop(void* t) override { add("stop " + tokenText(t)); }
    void onResponse_TtsPlay(std::uint32_t v, nav::SpeechServiceTypes::TTS_PLAY_RESULT_E r) override {
        add("started " + std::to_string(v) + " " + std::to_string(static_cast<int>(r)));
    }
    void onResponse_TtsEnd(std::uint32_t v, nav::SpeechServiceTypes::TTS_END_RESULT_E) override {
        add("ended " + std::to_string(v));
    }
    void onResponse_TtsStop(std::uint32_t v, nav::SpeechServiceTypes::TTS_STOP_RESULT_E) override {
        add("stopped " + std::to_string(v));
    }
};

// Subscriptions change between the requests, and the journal shows that each request is judged by
// those in force when it was made. Playback 1 leaves just its answer, playback 2 also "started 2
// 0" and "ended 2"; the stop with token 3 adds "stopped 2", the one with token 4 does not.
TEST(SpeechServiceStandIn, AnswersEveryRequestAndReportsOnlyWhatIsSubscribed) {
    qzhost::SpeechServiceStandIn speech;
    SpeechJournal journal;
    ASSERT_TRUE(speech.addListener(&journal));
    // A listener is registered once: the second attempt is refused and brings no second
    // "available".
    EXPECT_FALSE(speech.addListener(&journal));

    speech.Request_TtsPlay(7, "hello", "voice", token(1));  // nothing subscribed yet
    speech.subscribeResponse_TtsPlay();
    speech.subscribeResponse_TtsEnd();
    speech.Request_TtsPlay(7, "again", "voice", token(2));
    speech.subscribeResponse_TtsStop();
    speech.Request_TtsStop(2, 0, token(3));
    speech.unsubscribeResponse_TtsStop();
    speech.Request_TtsStop(2, 0, token(4));
    ASSERT_TRUE(journal.waitFor(8));
    // Eight entries are expected in all; draining lets a ninth, wrong one arrive before the
    // comparison.
    speech.drain();
    EXPECT_EQ((std::vector<std::string>{"available", "play 1 1", "play 2 2", "started 2 0",
                                        "ended 2", "stop 3", "stopped 2", "stop 4"}),
              journal.entries());

    // The journal is declared after the service and therefore destroyed before it, so it has to be
    // removed while both exist, or the service's thread could call a destroyed listener.
    ASSERT_TRUE(speech.removeListener(&journal));
    EXPECT_FALSE(speech.removeListener(&journal));
    speech.Request_TtsPlay(1, "", "", token(5));
    speech.drain();
    // The size is still 8: the request with token 5 reached neither an answer nor a value to the
    // removed listener.
    EXPECT_EQ(8u, journal.entries().size());
}

// Journals two fields of the mounting, enough to recognize the one that was set.
class LocationJournal : public nav::Location::IListener, public Journal {
public:
    void onAvailable(nav::Location*) override { add("available"); }
    void onRequestGyroMountInfoData(void* t, std::uint32_t r) override {
        add("mount? " + tokenText(t) + " " + std::to_string(r));
    }
    void onNotifySetGyroMountData(void* t) override { add("mount set " + tokenText(t)); }
    void onNotifySetReplayCmdData(void* t) override { add("replay " + tokenText(t)); }
    void onResponseGyroMountInfoData(std::uint32_t r,
                                     const nav::LocationTypes::LOCSRV_GYRO_MOUNT_INFO& m) override {
        // value3 is a float and is cut to an integer, so 90.0f is written as "90" and not as
        // "90.000000".
        add("mount " + std::to_string(r) + " " + std::to_string(m.value1) + " " +
            std::to_string(static_cast<int>(m.value3)));
    }
};

// The same request is made before and after subscribing. Token 2 leaves "mount? 2 0" alone; token
// 3 leaves "mount? 3 0" and then "mount 0 2 90", with the result 0 and the values 2 and 90 that
// were set.
TEST(LocationStandIn, ReportsTheGyroMountingLastSetWhileSubscribed) {
    qzhost::LocationStandIn location;
    LocationJournal journal;
    ASSERT_TRUE(location.addListener(&journal));
    nav::LocationTypes::LOCSRV_SET_GYRO_MOUNT mount;
    mount.value1 = 2;
    mount.value3 = 90.0f;
    location.NotifySetGyroMountData(mount, token(1));
    location.RequestGyroMountInfoData(token(2));  // not subscribed: the answer only
    location.subscribeResponseGyroMountInfoData();
    location.RequestGyroMountInfoData(token(3));
    location.NotifySetReplayCmdData(nav::LocationTypes::LOCSRV_REPLAY_CMD(), token(4));
    ASSERT_TRUE(journal.waitFor(6));
    location.drain();
    EXPECT_EQ((std::vector<std::string>{"available", "mount set 1", "mount? 2 0", "mount? 3 0",
                                        "mount 0 2 90", "replay 4"}),
              journal.entries());
    // The mounting and the replay command count as notifications, the two requests do not.
    EXPECT_EQ(2u, location.acceptedNotifications());
    // Removed before the end of the scope, where the journal is destroyed ahead of the service.
    EXPECT_TRUE(location.removeListener(&journal));
}

}  // namespace
