/*
 * Turns announcement requests into calls on a lent speech engine and journals the answers.
 * Requests come from the announcer interface or from lines of a polled file; both end in
 * announceLocked, which numbers the text and posts the speaking to the engine thread. A normal
 * announcement takes two steps, prepare and then speak under the handle received, while an
 * immediate one takes a single call. The mutex guards the lent engine, the last announcement and
 * the stop flag, and is released before the speech engine is called.
 */
#include "TtsSpeaker.h"

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <iterator>
#include <future>
#include <memory>

namespace qz::platform {

namespace hooks = control::hooks;
namespace tts = sdk::com::quellor::pellium::tts;

namespace {
const char JOURNAL[] = "tts::TtsEngine";
}

TtsSpeaker::TtsSpeaker(EngineCore& core) : m_core(core) {
    // Without the variable the name stays empty, which turns journalFile off.
    if (const char* file = std::getenv("QZ_TTS_JOURNAL")) m_journalFile = file;
    if (const char* file = std::getenv("QZ_TTS_REQUESTS"))
        m_requestReader = std::thread(&TtsSpeaker::readRequests, this, std::string(file));
    hooks::attachAnnouncer(this);
}

// Detaches first, so that the hooks hold no pointer to a speaker that is going away, then stops
// the reader.
TtsSpeaker::~TtsSpeaker() {
    hooks::detachAnnouncer(this);
    {
        // Set under the mutex so that the reader cannot test the flag, miss the notification and
        // then go to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // There is no thread to join unless QZ_TTS_REQUESTS was set; destroying a std::thread still
    // joinable would end the program.
    if (m_requestReader.joinable()) m_requestReader.join();
}

// Polls the file for complete new lines; a line it does not know is journaled and skipped.
void TtsSpeaker::readRequests(std::string file) {
    // Bytes read so far. The file is opened anew each round, so it may appear after the speaker
    // has started.
    std::streamoff done = 0;
    // Holds an unfinished last line until its newline arrives: "announce Tu" followed by "rn left"
    // and a newline gives one request.
    std::string pending;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // The wait gives up the mutex; during the rest of the round it is held, which
        // announceLocked relies on. Calling announce here would lock it a second time.
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        if (m_stopping) break;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        in.seekg(done);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        done += static_cast<std::streamoff>(chunk.size());
        pending += chunk;
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            bool taken = false;
            if (line == "repeat") {
                taken = !m_lastText.empty() && announceLocked(m_lastText, m_lastImmediately);
            } else if (line.compare(0, 9, "announce ") == 0) {
                // 9 and 12 are the lengths of the prefixes with their space, so "announce Turn
                // left" leaves "Turn left".
                taken = announceLocked(line.substr(9), false);
            } else if (line.compare(0, 12, "immediately ") == 0) {
                taken = announceLocked(line.substr(12), true);
            }
            // Also reached by a known request when no engine is lent, and by "repeat" before the
            // first announcement.
            if (!taken) hooks::record(JOURNAL, "request not taken", {line});
        }
    }
}

void TtsSpeaker::lend(tts::TtsEngine* engine) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> switched = done->get_future();
    auto job = [this, engine, done] {
        tts::TtsEngine* previous = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            previous = m_engine;
            m_engine = engine;
        }
        // The listener goes onto a speech output when it is first asked to speak.
        if (previous != engine && m_listening) {
            if (previous != nullptr) previous->removeListener();
            m_listening = false;
        }
        done->set_value();
    };
    // Already on the engine thread, posting and waiting would block the very thread that has to
    // run the job.
    if (m_core.thread().isCurrent()) {
        job();
        return;
    }
    m_core.thread().post(job);
    // A stopped engine thread drops the job, and with it the promise.
    try {
        switched.get();
    } catch (const std::future_error&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_engine = engine;
    }
}

bool TtsSpeaker::announce(const std::string& text, bool immediately) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return announceLocked(text, immediately);
}

// The caller must hold m_mutex. True means queued, not spoken: the outcome arrives later under the
// ticket, which grows by one per accepted text.
bool TtsSpeaker::announceLocked(const std::string& text, bool immediately) {
    if (m_engine == nullptr) return false;
    const std::uint32_t ticket = ++m_lastTicket;
    m_lastText = text;
    m_lastImmediately = immediately;
    m_core.thread().post([this, text, immediately, ticket] {
        tts::TtsEngine* engine = nullptr;
        {
            // The engine is read again, as it may have been taken back since queueing; the text is
            // then dropped. The lock ends before the calls below because an answer given from
            // inside them reaches journalFile, which takes the same mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            engine = m_engine;
        }
        if (engine == nullptr) return;
        if (!m_listening) {
            engine->setListener(this);
            m_listening = true;
        }
        const char* operation = immediately ? "SpeakAnnouncementImmediately" : "PrepareAnnouncement";
        hooks::record(JOURNAL, operation, {text, std::to_string(ticket)});
        journalFile(std::string("announce ") + std::to_string(ticket) + " " + text);
        if (immediately)
            engine->SpeakAnnouncementImmediately(text, ticket);
        else
            engine->PrepareAnnouncement(text, ticket);
    });
    return true;
}

// Repeats text and manner of the last accepted announcement, under a new ticket.
bool TtsSpeaker::repeatLast() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_lastText.empty() && announceLocked(m_lastText, m_lastImmediately);
}

void TtsSpeaker::onPrepareAnnouncement(std::uint32_t ticket, std::uint32_t handle) {
    hooks::record(JOURNAL, "onPrepareAnnouncement", {std::to_string(ticket), std::to_string(handle)});
    // Spoken from the engine thread, never from inside the BL's PrepareAnnouncement.
    m_core.thread().post([this, ticket, handle] {
        tts::TtsEngine* engine = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            engine = m_engine;
        }
        if (engine == nullptr) return;
        hooks::record(JOURNAL, "SpeakAnnouncement", {std::to_string(handle), std::to_string(ticket)});
        engine->SpeakAnnouncement(handle, ticket);
    });
}

// Writes the callback's name to the hooks' journal and the verdict to the file, such as "spoken 3"
// for ticket 3.
void TtsSpeaker::outcome(const char* operation, std::uint32_t ticket, const char* verdict) {
    hooks::record(JOURNAL, operation, {std::to_string(ticket)});
    journalFile(std::string(verdict) + " " + std::to_string(ticket));
}

void TtsSpeaker::onSpeakAnnouncement(std::uint32_t ticket) {
    outcome("onSpeakAnnouncement", ticket, "spoken");
}

void TtsSpeaker::onSpeakAnnouncementError(std::uint32_t ticket) {
    outcome("onSpeakAnnouncementError", ticket, "failed");
}

void TtsSpeaker::onSpeakAnnouncementImmediately(std::uint32_t ticket, std::uint32_t handle) {
    hooks::record(JOURNAL, "onSpeakAnnouncementImmediately",
                  {std::to_string(ticket), std::to_string(handle)});
    // Does not go through outcome, since the record above also holds the handle.
    journalFile("spoken " + std::to_string(ticket));
}

void TtsSpeaker::onSpeakAnnouncementImmediatelyError(std::uint32_t ticket) {
    outcome("onSpeakAnnouncementImmediatelyError", ticket, "failed");
}

void TtsSpeaker::onDeviceStateChanged(tts::DeviceState state) {
    hooks::record(JOURNAL, "onDeviceStateChanged", {std::to_string(static_cast<int>(state))});
}

// Only recorded; the engine in use changes through lend alone.
void TtsSpeaker::onAvailable(tts::TtsEngine* engine) {
    hooks::record(JOURNAL, "onAvailable", {control::pointerText(engine)});
}

void TtsSpeaker::onUnavailable(tts::TtsEngine* engine) {
    hooks::record(JOURNAL, "onUnavailable", {control::pointerText(engine)});
}

// Takes m_mutex, so it must not be called with it held. The lock keeps lines from different
// threads apart, and opening the file per line makes each one readable at once.
void TtsSpeaker::journalFile(const std::string& line) {
    if (m_journalFile.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ofstream out(m_journalFile, std::ios::app);
    out << line << '\n';
}

}  // namespace qz::platform
