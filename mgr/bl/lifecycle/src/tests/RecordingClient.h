/*
 * Funnels the lifecycle hooks through one private helper that appends a line to a caller-owned
 * vector, so clients sharing that vector leave one combined trace in call order.
 */
#pragma once

// A lifecycle client that writes every hook call into a shared journal as "<name>.<hook>(<arg>)"
// and can run an action from inside start or stop (for reports given synchronously).

#include "lifecycle/ILifecycleClient.h"

#include <functional>
#include <string>
#include <vector>

namespace lcmtest {

class RecordingClient : public bl::mgr::ILifecycleClient {
public:
    RecordingClient() = default;
    RecordingClient(std::vector<std::string>* journal, std::string name)
        : m_journal(journal), m_name(std::move(name)) {}
    virtual ~RecordingClient() = default;

    // Completes a default-constructed client; until then the journal is null and hooks leave no
    // entry, though start and stop still run their actions.
    void setup(std::vector<std::string>* journal, std::string name) {
        m_journal = journal;
        m_name = std::move(name);
    }

    const char* getClientName() override { return m_name.c_str(); }
    void start() override {
        // Recorded before the action runs, so entries the action causes come after it:
        // "a.start()", then "a.session(7)".
        record("start", "");
        if (m_onStart) m_onStart();
    }
    void stop(int emergency) override {
        record("stop", std::to_string(emergency));
        if (m_onStop) m_onStop();
    }
    void onSessionHandleChanged(uint8_t handle) override {
        record("session", std::to_string(handle));
    }
    void onSystemStateChanged(const int32_t& state) override {
        record("state", std::to_string(state));
    }
    void onSystemLanguageChanged(const int32_t& code) override {
        record("language", std::to_string(code));
    }

    std::function<void()> m_onStart;
    std::function<void()> m_onStop;

private:
    void record(const char* hook, const std::string& argument) {
        if (m_journal != nullptr) m_journal->push_back(m_name + "." + hook + "(" + argument + ")");
    }

    // Borrowed, never freed here: the vector must outlive the last hook call.
    std::vector<std::string>* m_journal = nullptr;
    std::string m_name;
};

}  // namespace lcmtest
