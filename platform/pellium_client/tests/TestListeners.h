#pragma once

// Listeners for the stand-in engine services that write every callback as a line of text, and
// pull their events the way the BL's two listener kinds do: at once on the engine thread, on a
// thread of their own (as an agent would), or only when the test says so.

#include "pellium/common/Configuration.h"
#include "pellium/common/Session.h"
#include "pellium/mpd/MpdConsumer.h"
#include "pellium/pos/PosInput.h"
#include "platformcontrol/Control.h"
#include "qztest/Journal.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platformtest {

namespace pellium = qz::sdk::com::quellor::pellium;
using pellium::Ticket;

const std::chrono::milliseconds kBound(10000);

// A thread that runs posted jobs in order, standing in for a BL agent.
class Worker {
public:
    Worker() : m_thread([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
    }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

enum class Pull { ON_ENGINE_THREAD, ON_WORKER, BY_TEST };

class Recorder : public pellium::common::Session::IListener,
                 public pellium::common::Configuration::IListener,
                 public pellium::pos::PosInput::IListener,
                 public pellium::mpd::MpdConsumer::IListener {
public:
    explicit Recorder(Pull pull) : m_pull(pull) {}

    // Waits until at least count callbacks have been written.
    bool waitForEvents(std::size_t count) { return m_events.waitSize(count, kBound); }
    // Waits until at least count callbacks contain the text.
    bool waitForMatching(const std::string& text, std::size_t count) {
        return m_events.waitFor(text, count, kBound);
    }
    std::size_t matching(const std::string& text) { return m_events.count(text); }
    bool waitForNotifications(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kBound, [&] { return m_notifications >= count; });
    }
    std::vector<std::string> events() { return m_events.entries(); }
    std::vector<std::thread::id> eventThreads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eventThreads;
    }
    std::vector<std::thread::id> notificationThreads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notificationThreads;
    }
    std::thread::id workerId() const { return m_worker.id(); }
    // Runs inside the next callback, on the thread that delivers it.
    void onNextEvent(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nextAction = std::move(action);
    }

    // Session
    void onCreateSession(Ticket t, uint8_t handle) override {
        write("onCreateSession", t, std::to_string(handle));
    }
    void onCreateSessionError(Ticket t) override { write("onCreateSessionError", t); }
    void onCreateSessionNotProcessed(Ticket t) override { write("onCreateSessionNotProcessed", t); }
    void onAvailable(pellium::common::Session*) override { write("onAvailable Session"); }
    void onUnavailable(pellium::common::Session*) override { write("onUnavailable Session"); }
    void onEventsPending(pellium::common::Session* s) override { pending(s); }

    // Configuration
    void onGetLocale(Ticket t, const pellium::Locale& locale) override {
        write("onGetLocale", t, text(locale));
    }
    void onGetLocaleNotProcessed(Ticket t) override { write("onGetLocaleNotProcessed", t); }
    void onGetSupportedLocales(Ticket t, const std::vector<pellium::Locale>& locales) override {
        std::string all;
        for (const pellium::Locale& locale : locales) {
            all += (all.empty() ? "" : ",") + text(locale);
        }
        write("onGetSupportedLocales", t, all);
    }
    void onGetSupportedLocalesError(Ticket t) override { write("onGetSupportedLocalesError", t); }
    void onSetLocale(Ticket t) override { write("onSetLocale", t); }
    void onSetLocaleError(Ticket t) override { write("onSetLocaleError", t); }
    void onSetDisplayTimeOffset(Ticket t) override { write("onSetDisplayTimeOffset", t); }
    void onSetConfiguration(Ticket t) override { write("onSetConfiguration", t); }
    void onGetNDSDBInfo(Ticket t, const std::vector<pellium::common::NDSDBInfo>& dbs) override {
        std::string all;
        for (const pellium::common::NDSDBInfo& db : dbs) {
            all += (all.empty() ? "" : ",") + std::to_string(db.m_Flags) + ":" + db.m_Text + ":" +
                   std::to_string(db.m_Number);
        }
        write("onGetNDSDBInfo", t, all);
    }
    void onGetNDSDBInfoError(Ticket t) override { write("onGetNDSDBInfoError", t); }
    void onAvailable(pellium::common::Configuration*) override {
        write("onAvailable Configuration");
    }
    void onUnavailable(pellium::common::Configuration*) override {
        write("onUnavailable Configuration");
    }
    void onEventsPending(pellium::common::Configuration* s) override { pending(s); }

    // PosInput
    void onSetSensorsInstPos(Ticket t) override { write("onSetSensorsInstPos", t); }
    void onSetSensorsInstPosError(Ticket t) override { write("onSetSensorsInstPosError", t); }
    void onAvailable(pellium::pos::PosInput*) override { write("onAvailable PosInput"); }
    void onUnavailable(pellium::pos::PosInput*) override { write("onUnavailable PosInput"); }
    void onEventsPending(pellium::pos::PosInput* s) override { pending(s); }

    // MpdConsumer
    void onDelegate(Ticket t, const pellium::Bytes& result) override {
        write("onDelegate", t, std::string(result.begin(), result.end()));
    }
    void onDelegateError(Ticket t) override { write("onDelegateError", t); }
    void onRead(Ticket t, std::int32_t requestType, const pellium::Bytes& content) override {
        write("onRead", t, std::to_string(requestType) + " " + std::string(content.begin(), content.end()));
    }
    void onReadError(Ticket t) override { write("onReadError", t); }
    void onWrite(Ticket t) override { write("onWrite", t); }
    void onAvailable(pellium::mpd::MpdConsumer*) override { write("onAvailable MpdConsumer"); }
    void onUnavailable(pellium::mpd::MpdConsumer*) override { write("onUnavailable MpdConsumer"); }
    void onEventsPending(pellium::mpd::MpdConsumer* s) override { pending(s); }

    static std::string text(const pellium::Locale& locale) {
        return locale.first + "_" + locale.second;
    }

private:
    template <class Service>
    void pending(Service* service) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_notifications;
            m_notificationThreads.push_back(std::this_thread::get_id());
            m_changed.notify_all();
        }
        switch (m_pull) {
            case Pull::ON_ENGINE_THREAD:
                while (service->dispatchEvents(this)) {
                }
                break;
            case Pull::ON_WORKER:
                m_worker.post([this, service] {
                    while (service->dispatchEvents(this)) {
                    }
                });
                break;
            case Pull::BY_TEST:
                break;
        }
    }

    void write(const std::string& name, Ticket t, const std::string& payload = std::string()) {
        write(name + " " + qz::platform::control::pointerText(t) +
              (payload.empty() ? "" : " " + payload));
    }

    void write(const std::string& line) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_eventThreads.push_back(std::this_thread::get_id());
            action = std::move(m_nextAction);
            m_nextAction = nullptr;
        }
        // After its thread, so that a test that saw the line sees the thread as well.
        m_events.add(line);
        if (action) {
            action();
        }
    }

    const Pull m_pull;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qztest::Journal m_events;
    std::vector<std::thread::id> m_eventThreads;
    std::size_t m_notifications = 0;
    std::vector<std::thread::id> m_notificationThreads;
    std::function<void()> m_nextAction;
    // Last member: stopped first, so no pull runs on a half-destroyed recorder.
    Worker m_worker;
};

}  // namespace platformtest
