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
// was written for, and a held value that fails to reach its file is kept for the next period.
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

    // Persistence operations. read answers a held value before the file's.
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

    // The framework timer's subscription.
    void onStatus(TimerSubscription& subscription, const qz::iface::mgr::system::timer::TimerStatus&);
    void onCancel(TimerSubscription& subscription);

    // "<key>.User_<current profile>".
    std::string storageKey(const std::string& key) const;

private:
    struct HeldValue {
        std::string key;  // the caller's key, for the log
        Bytes data;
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
    bool removeAll();
    void pushStatus(Status status);

    bl::mgr::common::BLLogContext m_log;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    FrameworkTimer m_frameworkTimer;
    WriteDelayTimer* m_timer;
    bool m_timerRunning = false;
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
