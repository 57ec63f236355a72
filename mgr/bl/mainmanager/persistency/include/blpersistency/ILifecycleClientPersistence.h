#pragma once

// A BL controller that is a lifecycle client and owns one persisted settings message. Its start
// waits for the settings to be read (or for the read to fail, which keeps the defaults); its
// stop, and every push of WRITE_THROUGH by the persistency manager, write them first; after a
// user-profile change they are read again for the new profile. Settings the store held nothing
// for and that still hold their defaults are written all the same, but a failure to write them
// loses nothing: the persistency manager is told to let them go instead of trying again.
//
// The settings travel through a Persistence client object of the controller's own. Its
// callbacks run on the agent given with the provider (by default the persistency manager's),
// while start, stop and requestWrite run on the controller's agent, so every entry point holds
// the recursive mutex. The callbacks are
// drained by a job on that agent rather than from inside the client's delivery, which holds
// the client's mutex: a controller thread issuing a request under this mutex would otherwise
// wait for the client's mutex while the agent waits for this one.
//
// Every request carries a token of its own; an answer is matched against the requests still in
// flight, so a write sent while the start-up read is outstanding does not make the read's
// answer look stale. Stored bytes that cannot be taken over are kept aside under
// "<settings name>.bad" as soon as writing is allowed, and held until that write is answered:
// a write of the settings waits for it, so that the defaults never replace the only copy. A
// write that a stop or a profile change asks for never waits: with the bytes not yet safe it
// is given up (settings NOT saved, the stored bytes stay).
//
// Settings never read are never written: a WRITE_THROUGH push while the start's read is wanted
// or outstanding writes once the read is answered, with what it read; a stop meanwhile gives
// the read and that write up at once.

#include "common/BLLogContext.h"
#include "common/LifecycleNumbers.h"
#include "core/Agent.h"
#include "core/Post.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/sdk/pellium/common/Persistence.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "proto/ISettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace bl {
namespace mgr {

template <class Controller, class Provider, class Client, class Settings>
class ILifecycleClientPersistence : public ILifecycleClient, public Client::IListener {
public:
    using PersistenceStatus = ::qz::sdk::com::quellor::pellium::common::PersistenceTypes::Status;
    using ClientPtr = typename Provider::ClientPtr;

    enum PersistPhase {
        PersistIdle,      // nothing read yet
        PersistReading,   // a read is wanted or outstanding
        PersistReady,     // settings loaded or defaults kept, no write pending
        PersistWriting,   // a write is pending or outstanding
        PersistFinished,  // the write a stop waited for is done
    };

    ILifecycleClientPersistence(ILifecycleProvider* lifecycleProvider, const std::string& clientName)
        : m_pLifecycleProvider(lifecycleProvider),
          m_log(typeid(ILifecycleClientPersistence)),
          m_clientName(clientName) {
        if (m_pLifecycleProvider == nullptr) return;
        m_pLifecycleProvider->registerLifecycleClient(this);
        m_pLifecycleProvider->setClientOperationState(m_clientName, m_operationState);
    }

    virtual ~ILifecycleClientPersistence() {
        if (m_pLifecycleProvider != nullptr) m_pLifecycleProvider->deregisterLifecycleClient(this);
        ClientPtr client = takeClient();
        // After reset no callback starts; one already running finishes before the lock is ours.
        if (client) client->reset();
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_persistence = ClientPtr();
        m_persistenceProvider.reset();
    }

    ILifecycleClientPersistence(const ILifecycleClientPersistence&) = delete;
    ILifecycleClientPersistence& operator=(const ILifecycleClientPersistence&) = delete;

    const char* getClientName() override { return m_clientName.c_str(); }

    // Reads the settings first; the controller's onStart follows the read's answer.
    void start() override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        switch (m_persistPhase) {
        case PersistIdle:
        case PersistFinished:
            m_persistPhase = PersistReading;
            m_writeThroughAfterRead = false;
            if (m_settings == nullptr) {
                // Nothing to read: start with what is held.
                m_persistPhase = PersistReady;
                m_settingsRead = true;
                start();
            } else if (m_persistenceStatus != PersistenceStatus::NONE) {
                sendRead();
            }
            break;
        case PersistReady:
            setOperationState(lcm::OPERATION_STATE_STARTING);
            onStart();
            break;
        default:
            m_log.error("unexpected client state %d", static_cast<int>(m_operationState));
            break;
        }
    }

    // An orderly stop waits for the settings write of the next WRITE_THROUGH push.
    void stop(int emergency) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_operationState == lcm::OPERATION_STATE_DOWN) return;
        // A start still waiting for its read is given up: the read's answer must not start the
        // controller after its stop, and settings never read are not written over the stored ones
        // (nor by a WRITE_THROUGH push that waits for that read). A client never started has
        // nothing to write either: waiting for a push would never end its stop.
        if (m_persistPhase == PersistReading || m_persistPhase == PersistIdle) {
            m_persistPhase = PersistFinished;
            m_writeThroughAfterRead = false;
        }
        if (emergency == 0 && m_operationState != lcm::OPERATION_STATE_STOPPING &&
            m_persistPhase != PersistFinished) {
            setOperationState(lcm::OPERATION_STATE_STOPPING);
            if (m_persistenceStatus != PersistenceStatus::WRITE_THROUGH) {
                m_persistPhase = PersistWriting;
                return;
            }
            m_persistPhase = PersistFinished;
        }
        // Nothing is left waiting once the stop goes on: a write held for the kept-aside bytes
        // is given up with it.
        if (m_persistPhase == PersistFinished || emergency != 0) m_writeAfterAside = false;
        if (m_operationState != lcm::OPERATION_STATE_DOWN) onStop(emergency);
    }

    // The controller's own start and stop work; onStop reports 7 itself when it is done.
    virtual void onStart() = 0;
    virtual void onStop(int emergency) = 0;

    void onRead(void* callerToken, const std::vector<std::uint8_t>& data) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_log.debug("onRead Successful ");
        if (!takeRequest(callerToken, REQUEST_READ)) {
            m_log.error("onRead: got wrong ticket");
            // Then as a read error.
            m_log.debug("onRead Error ");
            readFinished();
            return;
        }
        noteStored(std::vector<std::uint8_t>());
        if (data.empty()) {
            // Nothing stored: as a read error, the held defaults stay.
            m_log.debug("onRead Error ");
        } else if (!takeOver(data)) {
            // Then as a read error.
            m_log.debug("onRead Error ");
            m_log.error("settings %s unreadable: kept aside, defaults used",
                        m_settings ? m_settings->getSettingsName() : "");
            m_asideData = data;
        } else if (!data.empty()) {
            noteStored(data);
        }
        noteUnstored(data.empty());
        readFinished();
    }

    void onReadError(void* callerToken) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_log.debug("onRead Error ");
        if (takeRequest(callerToken, REQUEST_READ)) {
            noteStored(std::vector<std::uint8_t>());
            noteUnstored(true);
        }
        readFinished();
    }

    // A read that never reached the persistency manager must not keep the controller waiting.
    void onReadNotProcessed(void* callerToken) override { onReadError(callerToken); }

    void onWrite(void* callerToken) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const RequestKind kind = takeAnyRequest(callerToken);
        if (kind == REQUEST_NONE) {
            m_log.error("[ERROR] onWrite wrong ticket got persistence NOT saved");
            writeFailed();
            return;
        }
        if (kind == REQUEST_CLEAR) return;
        if (kind == REQUEST_ASIDE) {
            // Safe under ".bad": the write that waited for them may replace the stored bytes.
            m_asideData.clear();
            if (m_writeAfterAside) {
                m_writeAfterAside = false;
                if (!writeSettings()) writeFailed();
            }
            return;
        }
        m_log.debug("onWrite Successful ");
        // The defaults have a file now.
        if (m_writingDefaults) m_unstored = false;
        // The file holds what was sent: the holder's own serialisation, nothing derived.
        if (kind == REQUEST_WRITE && m_sent != m_storedData) {
            m_storedData = m_sent;
            m_derivedAtRead.assign(m_sent.begin(), m_sent.end());
        }
        writeDone();
    }

    // What follows a write that is done (or that had nothing to write).
    void writeDone() {
        if (isPersisting()) {
            setOperationState(lcm::OPERATION_STATE_READY_TO_RELOAD);
        } else if (m_operationState == lcm::OPERATION_STATE_STOPPING) {
            // Changes made while this write was on its way are written before the stop ends.
            if (m_writeWanted && writeSettings()) return;
            m_persistPhase = PersistFinished;
            stop(0);
            return;
        }
        if (m_persistPhase == PersistWriting) m_persistPhase = PersistReady;
        sendWantedWrite();
    }

    void onWriteError(void* callerToken) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const RequestKind kind = takeAnyRequest(callerToken);
        if (kind == REQUEST_ASIDE) {
            m_log.error("settings kept aside could not be written");
            // Still held, and still the only copy: the write that waited for them is given up,
            // the next one tries both again.
            if (m_writeAfterAside) {
                m_writeAfterAside = false;
                writeFailed();
            }
            return;
        }
        if (kind == REQUEST_CLEAR) return;
        if (kind == REQUEST_WRITE && m_writingDefaults && m_settings != nullptr && m_persistence) {
            // Defaults never changed and never stored: nothing is lost, and the persistency
            // manager must not keep them as settings it could not save (a stop on a full
            // folder would count them). There is no file to remove.
            m_log.debug("settings %s unchanged and never stored: not written, nothing lost",
                        m_settings->getSettingsName());
            m_persistence->Clear(m_settings->getSettingsName(), true, newRequest(REQUEST_CLEAR));
            writeDone();
            return;
        }
        writeFailed();
    }

    void onWriteNotProcessed(void* callerToken) override { onWriteError(callerToken); }

    void onClear(void* callerToken) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (takeAnyRequest(callerToken) == REQUEST_NONE) {
            m_log.error("[ERROR] onClear wrong ticket got persistence NOT saved");
            return;
        }
        m_log.debug("onClear Successful ");
    }

    void onClearError(void* callerToken) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Letting unwritten defaults go: there was no file to remove.
        if (takeAnyRequest(callerToken) == REQUEST_CLEAR) return;
        m_log.error("onClearError");
    }

    void onClearNotProcessed(void* callerToken) override { onClearError(callerToken); }

    void onStatus(PersistenceStatus status) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_log.debug("got onStatus Persistence status: %d", static_cast<int>(status));
        const PersistenceStatus before = m_persistenceStatus;
        m_persistenceStatus = status;
        switch (status) {
        case PersistenceStatus::NONE:
            if (m_persistPhase == PersistWriting) {
                m_log.warn("Persistence removed while waiting for write");
                setOperationState(lcm::OPERATION_STATE_READY_TO_RELOAD);
            }
            break;
        case PersistenceStatus::READ_ONLY:
        case PersistenceStatus::READ_WRITE:
            if (m_persistPhase == PersistWriting) {
                if (!writeSettings()) writeFailed();
            } else if (m_persistPhase == PersistReading) {
                // With a status before, start has sent the read already.
                if (before == PersistenceStatus::NONE) sendRead();
            } else if (m_operationState == lcm::OPERATION_STATE_READY_TO_RELOAD) {
                // Persisted for a profile change: load the new profile's settings.
                sendRead();
            }
            sendAside();
            break;
        case PersistenceStatus::WRITE_THROUGH:
            // Stopped already (an emergency stop): nothing to write, nothing to stop again.
            if (m_operationState == lcm::OPERATION_STATE_DOWN) break;
            if (m_persistPhase == PersistReading) {
                // Not read yet: what is held are defaults that would replace the stored
                // settings. The write follows the read's answer; a stop meanwhile gives both up.
                m_log.warn("settings %s not read yet: written once read",
                           m_settings ? m_settings->getSettingsName() : "");
                m_writeThroughAfterRead = true;
                setOperationState(persistingState());
                // A read start() could not send yet goes out now.
                if (before == PersistenceStatus::NONE) sendRead();
                break;
            }
            if (!m_settingsRead) {
                // Never started, or its start given up before the read's answer: nothing of
                // the stored settings is held, nothing is written over them.
                m_log.warn("settings %s never read: not written",
                           m_settings ? m_settings->getSettingsName() : "");
                setOperationState(persistingState());
                if (isPersisting()) setOperationState(lcm::OPERATION_STATE_READY_TO_RELOAD);
                break;
            }
            m_persistPhase = PersistWriting;
            setOperationState(persistingState());
            if (!writeSettings()) writeFailed();
            break;
        default:
            break;
        }
    }

    void onStatusError() override { m_log.error("onStatusError"); }

    // Drains this listener's callbacks by a job on the client's agent (see the top).
    void notifyPending(Client* client) override {
        ClientPtr held;
        ::qz::core::Agent agent;
        {
            std::lock_guard<std::mutex> lock(m_drainMutex);
            if (!m_drainClient || m_drainClient.get() != client) return;
            held = m_drainClient;
            agent = m_drainAgent;
        }
        typename Client::IListener* listener = this;
        ::qz::core::post(agent, [held, listener] {
            while (held->dispatchNext(listener)) {
            }
        });
    }

    // The provider the main manager hands over while it connects its resources: a client object
    // of its own with this as listener, subscribed to Status. A later call replaces both.
    // With `callbackAgent` the callbacks are drained there (the controller's own agent, so that
    // its start and the lifecycle reports stay on the thread the lifecycle runs on); without it
    // on the persistency manager's agent.
    void setProviderPtr(const std::shared_ptr<Provider>& provider,
                        const ::qz::core::Agent& callbackAgent = ::qz::core::Agent()) {
        ClientPtr old = takeClient();
        if (old) old->reset();
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_log.debug("PersistencyConsumerType::ProviderPtr= %p", static_cast<const void*>(provider.get()));
        m_persistenceProvider = provider;
        m_persistence = provider ? provider->createClient() : ClientPtr();
        m_persistenceStatus = PersistenceStatus::NONE;
        if (!m_persistence) return;
        {
            std::lock_guard<std::mutex> drainLock(m_drainMutex);
            m_drainClient = m_persistence;
            m_drainAgent = callbackAgent.isAvailable() ? callbackAgent : provider->getAgent();
        }
        m_persistence->addListener(this);
        m_persistence->subscribeStatus();
    }

    // After a change of a persisted value, and from executePersistSettings. False (nothing
    // done) until the settings were read; otherwise writes now or as soon as writing is allowed.
    // While a write is on its way, changes only mark the settings for one more write, sent with
    // the then current values once the earlier one is answered: a burst of changes costs two
    // writes, and the file is never more than that behind, however fast the changes come.
    bool requestWrite() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_persistPhase != PersistReady) return false;
        if (writeInFlight()) {
            m_writeWanted = true;
            return true;
        }
        if (!writeSettings()) m_persistPhase = PersistWriting;
        return true;
    }

    PersistPhase getPersistPhase() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_persistPhase;
    }

protected:
    enum RequestKind { REQUEST_NONE, REQUEST_READ, REQUEST_WRITE, REQUEST_ASIDE, REQUEST_CLEAR };

    // Whether a reply's token is one of this client's own requests still open: a controller
    // whose other listener has the same reply routines tells its own replies from these.
    bool ownsPersistenceRequest(void* callerToken) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_inFlight.count(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callerToken))) != 0;
    }

    void setOperationState(std::int32_t state) {
        m_operationState = state;
        if (m_pLifecycleProvider != nullptr)
            m_pLifecycleProvider->setClientOperationState(m_clientName, m_operationState);
    }

    // Sends the held settings when the status allows writing; false when nothing was sent.
    bool writeSettings() {
        if (m_persistenceStatus != PersistenceStatus::READ_WRITE &&
            m_persistenceStatus != PersistenceStatus::WRITE_THROUGH)
            return false;
        if (m_settings == nullptr || !m_persistence) return false;
        Settings message;
        if (!m_settings->toProto(message)) return false;
        std::string serialised;
        if (!message.SerializeToString(&serialised)) return false;
        const std::string name = m_settings->getSettingsName();
        // This write carries every change made so far.
        m_writeWanted = false;
        if (!m_asideData.empty()) {
            // The stored bytes go under ".bad" first.
            sendAside();
            if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
                m_operationState == lcm::OPERATION_STATE_WRITING) {
                // A stop or a profile change does not wait for them: this write is given up and
                // the stored bytes stay as they are.
                m_writeAfterAside = false;
                return false;
            }
            // This write follows once they are there.
            m_writeAfterAside = true;
            return true;
        }
        m_writingDefaults = m_unstored && serialised == m_unstoredDefaults;
        if (!m_writingDefaults) m_unstored = false;
        // Values that differ from the file's bytes only by what the holder derived from them
        // when they were read (a counter set above the stored ids, say) are no change: the file
        // is written as it is, so that a folder that takes no writes loses nothing.
        if (!m_storedData.empty() && serialised == m_derivedAtRead) {
            m_sent = m_storedData;
        } else {
            m_sent.assign(serialised.begin(), serialised.end());
        }
        m_persistence->Write(name, m_sent, newRequest(REQUEST_WRITE));
        return true;
    }

    ILifecycleProvider* m_pLifecycleProvider;
    std::int32_t m_operationState = 0;
    common::BLLogContext m_log;
    ClientPtr m_persistence;
    std::shared_ptr<Provider> m_persistenceProvider;
    std::string m_clientName;
    PersistenceStatus m_persistenceStatus = PersistenceStatus::NONE;
    // The token of the newest request; tokens of the requests in flight with their kinds.
    // Tokens far from the small numbers other listeners of a controller use as theirs.
    std::uint32_t m_ticket = 0x7E000000u;
    std::map<std::uint32_t, RequestKind> m_inFlight;
    // Set by the controller's constructor.
    proto::ISettings<Settings>* m_settings = nullptr;
    std::recursive_mutex m_mutex;
    PersistPhase m_persistPhase = PersistIdle;

private:
    void* newRequest(RequestKind kind) {
        if (++m_ticket == 0) ++m_ticket;  // 0 is no token
        m_inFlight[m_ticket] = kind;
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_ticket));
    }

    RequestKind takeAnyRequest(void* callerToken) {
        const auto it = m_inFlight.find(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callerToken)));
        if (it == m_inFlight.end()) return REQUEST_NONE;
        const RequestKind kind = it->second;
        m_inFlight.erase(it);
        return kind;
    }

    bool takeRequest(void* callerToken, RequestKind kind) {
        const auto it = m_inFlight.find(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callerToken)));
        if (it == m_inFlight.end() || it->second != kind) return false;
        m_inFlight.erase(it);
        return true;
    }

    bool requestInFlight(RequestKind kind) const {
        for (const auto& request : m_inFlight) {
            if (request.second == kind) return true;
        }
        return false;
    }
    // A write on its way, or one waiting for the kept-aside bytes to be written first.
    bool writeInFlight() const { return requestInFlight(REQUEST_WRITE) || m_writeAfterAside; }

    // The kept-aside bytes to "<name>.bad", unless they are on their way already or writing
    // is not allowed yet.
    void sendAside() {
        if (m_asideData.empty() || requestInFlight(REQUEST_ASIDE)) return;
        if (m_persistenceStatus != PersistenceStatus::READ_WRITE &&
            m_persistenceStatus != PersistenceStatus::WRITE_THROUGH)
            return;
        if (m_settings == nullptr || !m_persistence) return;
        m_persistence->Write(std::string(m_settings->getSettingsName()) + ".bad", m_asideData,
                             newRequest(REQUEST_ASIDE));
    }

    std::int32_t persistingState() const {
        return systemState() == lcm::OPERATION_STATE_WRITING ? lcm::OPERATION_STATE_WRITING
                                                             : lcm::OPERATION_STATE_STOPPING;
    }

    // The write that changes made while another one was on its way are waiting for.
    void sendWantedWrite() {
        if (!m_writeWanted || m_persistPhase != PersistReady || writeInFlight()) return;
        if (!writeSettings()) m_persistPhase = PersistWriting;
    }

    void sendRead() {
        if (m_settings == nullptr || !m_persistence) return;
        m_persistence->Read(m_settings->getSettingsName(), newRequest(REQUEST_READ));
    }

    // After a read: whether the store held nothing for the settings, and then what their
    // defaults are, so that defaults nobody changed are not written for nothing.
    void noteUnstored(bool nothingStored) {
        m_unstored = false;
        if (!nothingStored || m_settings == nullptr) return;
        Settings message;
        if (!m_settings->toProto(message) || !message.SerializeToString(&m_unstoredDefaults)) return;
        m_unstored = true;
    }

    // The bytes the store holds for the settings, and what the holder makes of them: its
    // serialisation right after it took them over. Empty when nothing is stored.
    void noteStored(const std::vector<std::uint8_t>& data) {
        m_storedData.clear();
        m_derivedAtRead.clear();
        if (data.empty() || m_settings == nullptr) return;
        Settings message;
        if (!m_settings->toProto(message) || !message.SerializeToString(&m_derivedAtRead)) return;
        m_storedData = data;
    }

    bool takeOver(const std::vector<std::uint8_t>& data) {
        std::string leftOut;
        if (m_settings == nullptr || !m_settings->fromBytes(data.data(), data.size(), leftOut)) return false;
        // Lists stored longer than the holder keeps them (forged, or written by another build):
        // read up to their bounds, the rest never held.
        if (!leftOut.empty())
            m_log.warn("settings %s read in part: %s", m_settings->getSettingsName(), leftOut.c_str());
        return true;
    }

    void readFinished() {
        const bool starting = m_persistPhase == PersistReading;
        if (starting) {
            m_persistPhase = PersistReady;
            m_settingsRead = true;
        }
        const bool writeThrough = starting && m_writeThroughAfterRead;
        m_writeThroughAfterRead = false;
        if (writeThrough) {
            // The WRITE_THROUGH push that came during the read, now with what was read; the
            // controller is not started (the push reported 4 or 6 already).
            m_persistPhase = PersistWriting;
            if (!writeSettings()) writeFailed();
            return;
        }
        sendAside();
        if (m_operationState == lcm::OPERATION_STATE_INITIAL ||
            m_operationState == lcm::OPERATION_STATE_DOWN) {
            if (starting) start();
        } else if (m_operationState == lcm::OPERATION_STATE_READY_TO_RELOAD) {
            applySettings(1);
            setOperationState(lcm::OPERATION_STATE_UP);
        }
    }

    void writeFailed() {
        m_log.error("[ERROR] onWrite Error persistence NOT saved");
        if (m_operationState == lcm::OPERATION_STATE_STOPPING) {
            if (m_writeWanted && writeSettings()) return;
            m_persistPhase = PersistFinished;
            stop(0);
            return;
        }
        // A profile change must not wait for a write that is given up.
        if (isPersisting()) setOperationState(lcm::OPERATION_STATE_READY_TO_RELOAD);
        if (m_persistPhase == PersistWriting) m_persistPhase = PersistReady;
        sendWantedWrite();
    }

    std::int32_t systemState() const {
        return m_pLifecycleProvider != nullptr ? m_pLifecycleProvider->getSystemState() : 0;
    }
    bool isPersisting() const {
        const std::int32_t state = systemState();
        return state == lcm::OPERATION_STATE_WRITING ||
               state == lcm::OPERATION_STATE_READY_TO_RELOAD;
    }

    ClientPtr takeClient() {
        ClientPtr client;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            client = m_persistence;
        }
        ClientPtr drained;
        {
            std::lock_guard<std::mutex> lock(m_drainMutex);
            drained.swap(m_drainClient);
        }
        return client;
    }

    std::mutex m_drainMutex;
    ClientPtr m_drainClient;
    ::qz::core::Agent m_drainAgent;
    std::vector<std::uint8_t> m_asideData;
    // A write waits for the kept-aside bytes to be written.
    bool m_writeAfterAside = false;
    // A WRITE_THROUGH push came while the start's read was wanted or outstanding.
    bool m_writeThroughAfterRead = false;
    // What is held came from a read (or is what a failed read kept): it may be written.
    bool m_settingsRead = false;
    // A change was made while a write was on its way.
    bool m_writeWanted = false;
    // The last read found nothing stored, and nothing but these defaults has been written
    // since; the write on its way carries them unchanged.
    bool m_unstored = false;
    std::string m_unstoredDefaults;
    bool m_writingDefaults = false;
    std::vector<std::uint8_t> m_storedData;
    std::string m_derivedAtRead;
    // What the last write sent.
    std::vector<std::uint8_t> m_sent;
};

}  // namespace mgr
}  // namespace bl
