/*
 * Lets tests run the real provider logic while they control everything around it. Requests to the
 * engine land in a journal that tests read back, and replies wait until a test drains them, which
 * passes them to the provider on the test's own thread. Calls towards clients and persistency end
 * in overridden hooks that append to one list, so their relative order can be compared. The
 * configuration and the journal are shared by the whole process, which is why the fixture sets
 * them up before each test and clears them afterwards.
 */
#pragma once

// A configuration provider with recording hooks, the stand-in engine's configuration and
// command services with a listener that the test thread drains, and the process configuration
// and log capture each test starts from.

#include "config/Configuration.h"
#include "lifecycle/BLConfigurationProviderImpl.h"
#include "pellium/Pellium.h"
#include "pellium/common/Configuration.h"
#include "pellium/mpd/MpdConsumer.h"
#include "platformcontrol/Control.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lcconfigtest {

namespace pellium = qz::sdk::com::quellor::pellium;
namespace control = qz::platform::control;
using bl::mgr::TConfigurationPropertyIds;
using bl::mgr::lcm::BLConfigurationProviderImpl;

// Every hook call as a line: "broadcast 42", "reset 4,0", "persistency user 2",
// "persistency restore", "language 42", "unit 3", "market 2".
class RecordingProvider : public BLConfigurationProviderImpl {
public:
    std::vector<std::string> m_hooks;
    // Starts in the state in which reset requests are accepted; tests of a refusal set another
    // number.
    int32_t m_systemState = 3;
    // When false, both persistency hooks return false and record nothing, as if there were no
    // persistency to ask.
    bool m_persistencyHeld = true;

    // Keeps the recorded order and matches at the start of the line only: "persistency" selects
    // both "persistency user 2" and "persistency restore".
    std::vector<std::string> hooksStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& hook : m_hooks) {
            if (hook.compare(0, prefix.size(), prefix) == 0) out.push_back(hook);
        }
        return out;
    }

protected:
    void broadcastSystemLanguage(const int32_t& code) override {
        m_hooks.push_back("broadcast " + std::to_string(code));
    }
    void resetLifecycleClients(const std::vector<int32_t>& types) override {
        std::string line = "reset ";
        // The comma goes before every entry but the first, so {4, 0} becomes "reset 4,0" and an
        // empty list leaves "reset " with its trailing blank.
        for (std::size_t i = 0; i < types.size(); ++i) {
            line += (i == 0 ? "" : ",") + std::to_string(types[i]);
        }
        m_hooks.push_back(line);
    }
    int32_t configurationSystemState() const override { return m_systemState; }
    bool requestPersistencyUserProfile(int32_t profile) override {
        if (!m_persistencyHeld) return false;
        m_hooks.push_back("persistency user " + std::to_string(profile));
        return true;
    }
    // The return value tells the provider whether an answer will follow. On true a factory reset
    // stays open until a test plays that answer; on false it is answered at once.
    bool requestPersistencyFactoryRestore() override {
        if (!m_persistencyHeld) return false;
        m_hooks.push_back("persistency restore");
        return true;
    }
    void deliverSystemLanguageChanged(int32_t code) override {
        m_hooks.push_back("language " + std::to_string(code));
    }
    void deliverDistanceUnitChanged(uint32_t unit) override {
        m_hooks.push_back("unit " + std::to_string(unit));
    }
    void deliverNotifyMarket(int32_t market) override {
        m_hooks.push_back("market " + std::to_string(market));
    }
};

// Records the property ids it is called with.
class RecordingObserver : public bl::mgr::IBLConfigurationObserver {
public:
    void onUpdate(const TConfigurationPropertyIds& id) override { m_ids.push_back(id); }
    // Plain numbers in call order, duplicates included, for direct comparison with a list of ints.
    std::vector<int> ids() const {
        return std::vector<int>(m_ids.begin(), m_ids.end());
    }
    std::vector<TConfigurationPropertyIds> m_ids;
};

// Ids 0 to 10 inclusive, eleven in all. The bound is written by hand, so a property with a higher
// id is left out until it is raised.
inline std::vector<TConfigurationPropertyIds> allProperties() {
    std::vector<TConfigurationPropertyIds> ids;
    for (int id = 0; id <= 10; ++id) ids.push_back(static_cast<TConfigurationPropertyIds>(id));
    return ids;
}

// The engine's configuration and command replies, forwarded to the provider when the test
// drains them (the controller's listeners do the same on its agent).
class EngineListener : public pellium::common::Configuration::IListener,
                       public pellium::mpd::MpdConsumer::IListener {
public:
    // Only a reference is kept, so the provider must outlive the listener.
    explicit EngineListener(BLConfigurationProviderImpl& provider) : m_provider(provider) {}

    void onGetLocale(pellium::Ticket t, const pellium::Locale& l) override {
        m_provider.onGetLocale(t, l);
    }
    void onGetLocaleError(pellium::Ticket t) override { m_provider.onGetLocaleError(t); }
    void onGetSupportedLocales(pellium::Ticket t, const std::vector<pellium::Locale>& l) override {
        m_provider.onGetSupportedLocales(t, l);
    }
    void onSetLocale(pellium::Ticket t) override { m_provider.onSetLocale(t); }
    void onSetLocaleError(pellium::Ticket t) override { m_provider.onSetLocaleError(t); }
    void onDelegate(pellium::Ticket t, const pellium::Bytes& b) override {
        m_provider.onDelegate(t, b);
    }
    void onDelegateError(pellium::Ticket t) override { m_provider.onDelegateError(t); }
    // Pending events only wake the waiting test. Dispatching here instead would run the provider's
    // callbacks on whichever thread gives the notice.
    void onEventsPending(pellium::common::Configuration*) override { signal(); }
    void onEventsPending(pellium::mpd::MpdConsumer*) override { signal(); }

    // Drains both services on the calling thread until the condition holds (10 s at most).
    bool drainUntil(pellium::common::Configuration& configuration, pellium::mpd::MpdConsumer& mpd,
                    const std::function<bool()>& condition) {
        // One deadline covers the whole call; a wake-up that does not meet the condition does not
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // The second service is asked only when the first has nothing to dispatch, and the
            // loop ends once both return false in the same pass.
            while (configuration.dispatchEvents(this) || mpd.dispatchEvents(this)) {
            }
            // Dispatching and the condition both run without the mutex, so a notice that arrives
            // meanwhile can still take it in signal().
            if (condition()) return true;
            std::unique_lock<std::mutex> lock(m_mutex);
            // The flag keeps a notice given between the last dispatch and this wait: the predicate
            // is then already true and the wait returns at once. False means the deadline passed
            // with no notice.
            if (!m_wake.wait_until(lock, deadline, [this] { return m_pending; })) return false;
            // Cleared before the next round of dispatching, so a notice during that round sets it
            // again and is not lost.
            m_pending = false;
        }
    }

private:
    void signal() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = true;
        m_wake.notify_all();
    }

    BLConfigurationProviderImpl& m_provider;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
};

// A fresh configuration (the language-code file in a temporary directory), a log capture and
// the stand-in engine's two services, available and listened to.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadConfiguration("");
        clearJournal();
        m_client = qz_sdk_createPelliumClient();
        // A fatal assertion leaves SetUp here, before the null client would be used below.
        ASSERT_NE(m_client, nullptr);
        m_configuration = m_client->getConfiguration();
        m_mpd = m_client->getMpdConsumer();
        ASSERT_TRUE(m_configuration->addListener(&m_listener));
        ASSERT_TRUE(m_mpd->addListener(&m_listener));
        m_provider.holdEngineServices(m_configuration, m_mpd);
    }
    void TearDown() override {
        // The listener goes first, because both services were obtained from the client that is
        // released next.
        m_configuration->removeListener(&m_listener);
        m_mpd->removeListener(&m_listener);
        m_client->release();
        control::reset();
        qz::base::config::Configuration::clear();
    }

    // Forgets the requests so far; the services stay available.
    static void clearJournal() {
        control::reset();
        control::setAvailability<pellium::common::Configuration>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::mpd::MpdConsumer>(control::Availability::AVAILABLE);
    }

    // Further INI text beside the language-code directory.
    void loadConfiguration(const std::string& ini) {
        // Clearing first keeps values of an earlier load from surviving. The extra text follows
        // the directory line, so bare keys fall under [main] unless the text opens a section of
        // its own.
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[main]\nLanguageCodeDirectory = " +
                                                    m_directory.path() + "\n" + ini);
    }

    bool drainUntil(const std::function<bool()>& condition) {
        return m_listener.drainUntil(*m_configuration, *m_mpd, condition);
    }

    // The engine requests of one kind so far, each as its arguments without the ticket.
    std::vector<std::vector<std::string>> requests(const std::string& service,
                                                   const std::string& operation) const {
        std::vector<std::vector<std::string>> out;
        for (const control::Call& call : control::calls(service)) {
            if (call.operation != operation) continue;
            std::vector<std::string> arguments = call.arguments;
            // The ticket is the last argument, so a delegate call recorded as name, content,
            // ticket comes back as name and content. The check is needed because pop_back on an
            // empty vector is undefined.
            if (!arguments.empty()) arguments.pop_back();
            out.push_back(arguments);
        }
        return out;
    }
    std::vector<std::vector<std::string>> configurationRequests(const std::string& op) const {
        return requests("common::Configuration", op);
    }

    qztest::TempDir m_directory;
    qztest::LogCapture m_log;
    // Must stay declared before the listener, which binds a reference to it; destruction then runs
    // in the reverse order.
    RecordingProvider m_provider;
    EngineListener m_listener{m_provider};
    qz::sdk::PelliumClient* m_client = nullptr;
    pellium::common::Configuration* m_configuration = nullptr;
    pellium::mpd::MpdConsumer* m_mpd = nullptr;
};

// Constants at namespace scope have internal linkage in C++, so several test sources can include
// this header without clashing definitions.
const int LEVEL_DEBUG = qz::base::log::LEVEL_DEBUG;
const int LEVEL_WARN = qz::base::log::LEVEL_WARN;
const int LEVEL_ERROR = qz::base::log::LEVEL_ERROR;

}  // namespace lcconfigtest
