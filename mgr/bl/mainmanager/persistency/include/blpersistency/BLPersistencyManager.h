#pragma once

// The manager that owns all persisted data of the BL and of the engine. Values are byte strings
// stored per key and user profile through the BL store ("<key>.User_<profile>"); after a write
// that went to its file, further writes are held in memory for the write delay ("main" /
// "PersistenceWriteDelay", microseconds) so that a burst costs one file write per key. The
// status it publishes tells its users whether to read and write; the mode the lifecycle sets
// decides whether writes are held back.
//
// Held values are never lost or misplaced: reads see them, they are written out when the mode
// switches to write-through or stopped, at finish and at destruction, each under the profile it
// was written for. A value whose file cannot be written (a full or read-only folder), held or
// written through, stays held and is tried again on a retry timer with a bounded back-off
// (RETRY_FIRST_US doubling up to RETRY_LAST_US) until it is written, whatever the write delay.
// What is still unsaved at finish is logged at ERROR and counted for the application's stop
// (UnsavedSettings.h).
//
// Users reach it through the two in-process providers it creates on its own agent and publishes
// as pointer resources; the answers, status pushes and listener callbacks of their client
// objects run on the manager's agent.
//
// Every operation runs on the manager's agent; nothing here locks.

#include "application/Common.h"
#include "application/Desire.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "common/LifecycleNumbers.h"
#include "idl/mgr/pellium/common/Persistence.h"
#include "idl/mgr/persistency/PersistencyControl.h"
#include "timer/TimerMgr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace com {
namespace quellor {
namespace pellium {
namespace common {
class PersistenceProvider;
}  // namespace common
}  // namespace pellium
namespace persistency {
class PersistencyControlProvider;
}  // namespace persistency
}  // namespace quellor
}  // namespace com
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

namespace bl {
namespace mgr {
namespace persistency {

class BLPersistencyManager
    : public qz::comm::Callback<BLPersistencyManager, qz::app::manager::Common>,
      public qz::iface::mgr::com::quellor::pellium::common::Persistence,
      public qz::iface::mgr::com::quellor::persistency::PersistencyControl {
public:
    typedef std::vector<std::uint8_t> Bytes;
    using PersistenceInterface = qz::iface::mgr::com::quellor::pellium::common::Persistence;
    using ControlInterface = qz::iface::mgr::com::quellor::persistency::PersistencyControl;
    using PersistenceProvider =
        qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider;
    using PersistencyControlProvider =
        qz::iface::adaptor::fcallcpp::com::quellor::persistency::PersistencyControlProvider;
    template <class Record>
    using Call = qz::comm::InterfaceBase::Call<Record>;
    using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
    using TimerSubscription = Subscription<TimerMgr::TimerAttribute>;

    // The retry timer's back-off: the first try after a failed write, doubled at each failed try
    // up to the last value, which then repeats.
    static constexpr std::uint64_t RETRY_FIRST_US = 250000;
    static constexpr std::uint64_t RETRY_LAST_US = 30000000;

    // The published status: advice to the users, not enforced on their calls.
    enum class Status : std::int32_t { NONE = 0, READ_ONLY = 1, READ_WRITE = 2, WRITE_THROUGH = 3 };
    // The modes the lifecycle sets (other values are ignored).
    enum class Mode : std::int32_t {
        NORMAL = lcm::PERSISTENCY_MODE_NORMAL,
        WRITE_THROUGH = lcm::PERSISTENCY_MODE_WRITE_THROUGH,
        READ_ONLY = lcm::PERSISTENCY_MODE_READ_ONLY,
        STOPPED = lcm::PERSISTENCY_MODE_STOPPED,
    };

    // The periodic write-delay timer; by default a subscription to the framework timer manager.
    // Expiries and a cancellation by the timer's side come back as onTimerExpiry and
    // onTimerCancel on the manager's agent.
    class WriteDelayTimer {
    public:
        virtual ~WriteDelayTimer();
        // An expiry every intervalUs microseconds, the first one after intervalUs; false when no
        // timer service is there.
        virtual bool start(std::uint64_t intervalUs) = 0;
        virtual void cancel() = 0;
    };

    explicit BLPersistencyManager(const qz::core::ResourcesBinder& binder);
    ~BLPersistencyManager() override;

    // The timer manager is the one resource it needs.
    void declareResources(qz::app::manager::DesireList& desires) override;
    // Its two interfaces, then the two providers on them (pointer resources named by the
    // provider types).
    void provideResources(qz::app::manager::ConjunctionList& resources) override;
    bool connectResources(qz::app::deploy::DeployInfo& info) override;
    // Writes out what is still held, before the deployment drains.
    void finish() override;

    // The providers made by provideResources; empty before.
    const std::shared_ptr<PersistenceProvider>& getPersistenceProvider() const {
        return m_persistenceProvider;
    }
    const std::shared_ptr<PersistencyControlProvider>& getPersistencyControlProvider() const {
        return m_persistencyControlProvider;
    }

    // Persistence slots.
    void Read(Call<PersistenceInterface::ReadRecord> call) override;
    void Write(Call<PersistenceInterface::WriteRecord> call) override;
    void Clear(Call<PersistenceInterface::ClearRecord> call) override;
    void signInStatus(qz::comm::InterfaceBase::Registration<PersistenceInterface::StatusRecord>
                          registration) override;
    void signOutStatus(PersistenceInterface::StatusRecord* record) override;

    // PersistencyControl slots; a mode outside the four is answered and changes nothing.
    void SetMode(Call<ControlInterface::SetModeRecord> call) override;
    void RestoreFactorySettings(Call<ControlInterface::RestoreFactorySettingsRecord> call) override;
    void SetUserProfile(Call<ControlInterface::SetUserProfileRecord> call) override;
    void CopyUserProfile(Call<ControlInterface::CopyUserProfileRecord> call) override;

    // Replaces the framework timer (not owned; null restores it). Without a working timer
    // every write goes straight to its file.
    void setWriteDelayTimer(WriteDelayTimer* timer);
    // Replaces the framework timer of the retries the same way. Without a working one a value
    // that failed is tried again at the next flush, at the latest at finish.
    void setRetryTimer(WriteDelayTimer* timer);

    // Persistence operations. read answers a held value before the file's. write is false when
    // a value meant for its file at once did not get there; it is then held and tried again
    // (unless no folder is configured, where nothing is stored).
    bool read(const std::string& key, Bytes& out);
    bool write(const std::string& key, const Bytes& data);
    // remove: delete the file only; otherwise delete it and flush the file systems.
    bool clear(const std::string& key, bool remove);

    // Status subscribers, in sign-in order; the current status is pushed at sign-in. A
    // subscriber is known by its identity (its registration record).
    void signInStatus(const void* subscriber, std::function<void(Status)> push);
    // False for an unknown subscriber.
    bool signOutStatus(const void* subscriber);
    Status getStatus() const { return m_status; }

    // PersistencyControl operations.
    void setMode(Mode mode);
    // Deletes every settings file of every profile; while it runs the status is NONE. After a
    // failure writes stay refused until a later restore succeeds.
    bool restoreFactorySettings();
    // Only while the status is NONE (or to the profile already set).
    bool setUserProfile(std::int32_t profile);
    // Not supported: answers false and copies nothing.
    bool copyUserProfile(std::int32_t profile);
    std::int32_t getUserProfile() const { return m_userProfile; }

    // Write-delay timer events.
    void onTimerExpiry();
    void onTimerCancel();
    // Retry timer events: the values whose write failed are tried again.
    void onRetryExpiry();
    void onRetryCancel();
    // The storage keys of the values whose write failed and that are still held.
    std::vector<std::string> unsavedKeys() const;

    // The framework timer's subscription.
    void onStatus(TimerSubscription& subscription, const qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(TimerSubscription& subscription);

    // "<key>.User_<current profile>".
    std::string storageKey(const std::string& key) const;

private:
    struct HeldValue {
        std::string key;  // the caller's key, for the log
        Bytes data;
        // The last write of the key failed: the file is behind, the retry timer writes it.
        bool failed = false;
    };

    class FrameworkTimer : public WriteDelayTimer {
    public:
        explicit FrameworkTimer(BLPersistencyManager& owner) : m_owner(owner) {}
        bool start(std::uint64_t intervalUs) override;
        void cancel() override;
        TimerSubscription* m_subscription = nullptr;

    private:
        BLPersistencyManager& m_owner;
    };

    void startTimer();
    void stopTimer();
    void bufferWriteToFlash();
    // Writes the held values (with onlyFailed those whose write failed); true when none failed.
    bool flush(bool onlyFailed);
    void holdFailed(const std::string& stored, const std::string& key, const Bytes& data);
    // Whether the file of a storage key already holds exactly this value: a write of it that
    // failed loses nothing.
    static bool alreadyStored(const std::string& stored, const Bytes& data);
    void retryLater();
    void stopRetry();
    // Logs the values still unsaved and counts them for the application's stop.
    void reportUnsaved(bool destroyed);
    bool removeAll();
    void pushStatus(Status status);

    bl::mgr::common::BLLogContext m_log;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    FrameworkTimer m_frameworkTimer;
    WriteDelayTimer* m_timer;
    bool m_timerRunning = false;
    FrameworkTimer m_frameworkRetryTimer;
    WriteDelayTimer* m_retryTimer;
    bool m_retryRunning = false;
    std::uint64_t m_retryIntervalUs = 0;
    // After finish nothing is scheduled any more: what fails waits for the destruction.
    bool m_finished = false;
    std::vector<std::pair<const void*, std::function<void(Status)>>> m_statusSubscribers;
    Status m_status = Status::NONE;
    // Held values by storage key, so that each is written under the profile it was meant for.
    std::map<std::string, HeldValue> m_writeBuffer;
    bool m_timerActive = false;
    bool m_writeThrough = false;
    bool m_RestoreFactorySettingFlag = false;
    std::uint64_t m_writeDelay;
    std::int32_t m_userProfile = 0;
    std::shared_ptr<PersistenceProvider> m_persistenceProvider;
    std::shared_ptr<PersistencyControlProvider> m_persistencyControlProvider;
};

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
