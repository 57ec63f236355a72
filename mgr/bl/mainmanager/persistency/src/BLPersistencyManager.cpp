/*
 * Stores settings per key and user profile in files, holding back frequent writes in memory to
 * spare the disk. A write outside a running period goes straight to its file and opens a period;
 * later writes land in the write buffer, which reads consult before the files, and a timer expiry
 * flushes it. Values whose files cannot be written stay in the buffer, marked as failed, and a
 * second timer tries them again at growing intervals. Modes, factory restore and profile changes
 * work on the same buffer and status, and a profile change needs the status NONE first. Finish and
 * destruction flush once more and record what remained unsaved.
 */
#include "blpersistency/BLPersistencyManager.h"

#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "blpersistency/FilePersistency.h"
#include "blpersistency/UnsavedSettings.h"
#include "config/Configuration.h"
#include "core/RefCountedPtr.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "os/Directory.h"
#include "os/File.h"
#include "strings/StringUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace bl {
namespace mgr {
namespace persistency {

namespace {

// In microseconds: 300000000 / 1000000 = 300 seconds, so a held value waits up to five minutes for
// its flush when nothing is configured.
const std::uint32_t DEFAULT_WRITE_DELAY_US = 300000000;

// Settings files, and what the store leaves beside them: copies of damaged files set aside
// and temporary files of interrupted writes. A factory restore must take all of them.
bool isSettingsFileName(const std::string& name) {
    using qz::base::strings::endsWith;
    static const std::string FILE_SUFFIX = ".persistency.bin";
    return endsWith(name, FILE_SUFFIX, false) || FilePersistency::isAsideName(name) ||
           FilePersistency::isTemporaryName(name);
}

// A provider in a block of the manager's memory model, built with the arguments; the pointer
// resource that publishes it shares the block's count. Empty when the model refuses.
template <class Provider, class... Args>
std::shared_ptr<Provider> makeProvider(qz::core::memory::Model* model, Args&&... args) {
    using Block = qz::core::memory::pointer::refcounted::RefCountedPtr<Provider>;
    Block block = Block::create(model, std::forward<Args>(args)...);
    if (!block) return nullptr;
    // Taken before the block is moved into the deleter below, as the moved-from block can no
    // longer be asked for it.
    Provider* provider = block.get();
    // The deleter leaves the raw pointer alone: the object lives in the model's block, so the last
    // shared_ptr gives back the block's reference instead of deleting. The lambda is mutable
    // because reset changes the captured block.
    return std::shared_ptr<Provider>(provider, [keep = std::move(block)](Provider*) mutable { keep.reset(); });
}

// Answers with the result record as filled, or with an error.
template <class Record>
void answer(qz::comm::InterfaceBase::Call<Record>& call, bool ok) {
    if (ok) {
        qz::comm::succeedCallNoResult(call);
    } else {
        qz::comm::failCall(call);
    }
}

// Values still unsaved: at the finish of each manager still there, and summed for those gone.
struct UnsavedCount {
    std::mutex mutex;
    // Keyed by the manager's address, which serves as identity and is not followed. The entry must
    // go at destruction, since a later manager may be created at the same address.
    std::map<const void*, std::size_t> atFinish;
    std::size_t lost = 0;
};

// A local static is built at the first call, so the count is ready whatever the order in which
// other static objects are initialised.
UnsavedCount& unsavedCount() {
    static UnsavedCount count;
    return count;
}

// Joins names for a log line: "a" and "b" give "a, b", and no names give an empty text.
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Looked up in the configuration at each call. An empty result means that no folder is set, which
// write and removeAll take as a case of its own.
std::string configuredDirectory() {
    return qz::base::config::Configuration::getSection("main")
        .getValue("PersistencyPath")
        .asString(0, std::string());
}

}  // namespace

std::size_t takeUnsavedSettings() {
    UnsavedCount& count = unsavedCount();
    std::lock_guard<std::mutex> lock(count.mutex);
    std::size_t total = count.lost;
    // Entries of living managers stay, unlike the lost count. With 2 unsaved at a finish and 1
    // lost, the first call gives 3 and the next one 2, until that manager finishes again or is
    // destroyed.
    for (const auto& manager : count.atFinish) total += manager.second;
    count.lost = 0;
    return total;
}

BLPersistencyManager::WriteDelayTimer::~WriteDelayTimer() = default;

// Both timer pointers start at the manager's own framework timers, and the setters can put others
// in their place. The write delay is read once here, so a changed configuration does not reach a
// manager that already exists.
BLPersistencyManager::BLPersistencyManager(const qz::core::ResourcesBinder& binder)
    : Callback(binder),
      m_log(typeid(BLPersistencyManager)),
      m_frameworkTimer(*this),
      m_timer(&m_frameworkTimer),
      m_frameworkRetryTimer(*this),
      m_retryTimer(&m_frameworkRetryTimer),
      m_writeDelay(qz::base::config::Configuration::getSection("main")
                       .getValue("PersistenceWriteDelay")
                       .asUInt(0, DEFAULT_WRITE_DELAY_US)) {
    // Writes of an earlier run cut short by a crash or a kill.
    FilePersistency::removeStaleTemporaries();
    std::string directory;
    // The result is an error number as strerror takes it, with 0 for a writable folder. A failure
    // is logged and does not stop the construction, because failed writes are held and retried
    // later.
    const int unwritable = FilePersistency::probeDirectory(directory);
    if (unwritable != 0) {
        m_log.error("settings folder '%s' cannot be written (%s): changes are kept in memory and "
                    "written once it can",
                    directory.c_str(), std::strerror(unwritable));
    }
}

// Flushes also when finish was not called. Setting m_finished first keeps a failing flush from
// starting the retry timer on an object that is going away. The report follows the flush, so that
// it counts what the last try left behind.
BLPersistencyManager::~BLPersistencyManager() {
    m_finished = true;
    try {
        bufferWriteToFlash();
    } catch (const std::exception& e) {
        // An exception must not leave a destructor, as that would end the process.
        m_log.error("held values lost at destruction: %s", e.what());
    }
    reportUnsaved(true);
    stopTimer();
    stopRetry();
}

void BLPersistencyManager::declareResources(qz::app::manager::DesireList& desires) {
    qz::app::manager::Desire::addProxy<TimerMgr>(desires);
}

void BLPersistencyManager::provideResources(qz::app::manager::ConjunctionList& resources) {
    using qz::app::manager::PointerConjunction;
    using qz::app::manager::ProxyConjunction;
    using qz::app::manager::resourceName;
    const qz::comm::LocalProxy<PersistenceInterface> persistence(
        getAgent(), qz::core::AutoPtr<PersistenceInterface>(
                        static_cast<PersistenceInterface*>(this), nullptr));
    const qz::comm::LocalProxy<ControlInterface> control(
        getAgent(),
        qz::core::AutoPtr<ControlInterface>(static_cast<ControlInterface*>(this), nullptr));
    resources.emplace_back(resourceName<PersistenceInterface>(),
                           std::make_shared<ProxyConjunction<PersistenceInterface>>(persistence));
    resources.emplace_back(resourceName<ControlInterface>(),
                           std::make_shared<ProxyConjunction<ControlInterface>>(control));

    // Client objects of both providers run on this manager's agent. A provider the model has
    // no room for is not published: the deployment then names the resource nobody offers.
    m_persistenceProvider = makeProvider<PersistenceProvider>(
        getModel(), qz::comm::DynamicProxy<PersistenceInterface>(persistence), getModel(),
        getAgent());
    m_persistencyControlProvider = makeProvider<PersistencyControlProvider>(
        getModel(), qz::comm::DynamicProxy<ControlInterface>(control), getModel(), getAgent());
    // A missing provider leaves the proxies above published, so the interfaces themselves remain
    // available.
    if (m_persistenceProvider) {
        resources.emplace_back(resourceName<PersistenceProvider>(),
                               std::make_shared<PointerConjunction<PersistenceProvider>>(
                                   m_persistenceProvider));
    } else {
        m_log.error("no memory for the PersistenceProvider");
    }
    if (m_persistencyControlProvider) {
        resources.emplace_back(resourceName<PersistencyControlProvider>(),
                               std::make_shared<PointerConjunction<PersistencyControlProvider>>(
                                   m_persistencyControlProvider));
    } else {
        m_log.error("no memory for the PersistencyControlProvider");
    }
}

bool BLPersistencyManager::connectResources(qz::app::deploy::DeployInfo& info) {
    // The proxy filled in here is the one both framework timers subscribe through, so it has to be
    // connected before the first write starts a period.
    return info.getProxy(m_timerMgr, std::string());
}

// The order matters: m_finished bars new retries, the flush makes a last try for each held value,
// and the report counts the failures after it. A retry timer started earlier may still be running
// when the flush fails, so it is stopped explicitly.
void BLPersistencyManager::finish() {
    m_finished = true;
    bufferWriteToFlash();
    m_timerActive = false;
    stopTimer();
    stopRetry();
    reportUnsaved(false);
    Common::finish();
}

void BLPersistencyManager::reportUnsaved(bool destroyed) {
    // Counts values marked as failed. After a full flush that is everything left in the buffer,
    // because flush either erases an entry or marks it.
    const std::vector<std::string> keys = unsavedKeys();
    if (!keys.empty()) {
        m_log.error("%zu settings value(s) %s, their files could not be written: %s", keys.size(),
                    destroyed ? "lost" : "not saved", listed(keys).c_str());
    }
    UnsavedCount& count = unsavedCount();
    std::lock_guard<std::mutex> lock(count.mutex);
    if (destroyed) {
        // Destruction replaces the finish figure by the current one: 2 unsaved at finish and still
        // 2 now add 2 to lost, not 4.
        count.atFinish.erase(this);
        count.lost += keys.size();
    } else {
        // Assigned, not added: a manager that finishes twice, first with 3 unsaved values and then
        // with 1, counts as 1.
        count.atFinish[this] = keys.size();
    }
}

std::vector<std::string> BLPersistencyManager::unsavedKeys() const {
    std::vector<std::string> keys;
    for (const auto& held : m_writeBuffer) {
        if (held.second.failed) keys.push_back(held.first);
    }
    return keys;
}

// A null timer selects the built-in one. The manager keeps the bare pointer and cancels through
// it, even in its destructor, so a timer passed in must outlive the manager or be replaced before
// it goes.
void BLPersistencyManager::setWriteDelayTimer(WriteDelayTimer* timer) {
    if (timer == nullptr) timer = &m_frameworkTimer;
    if (timer == m_timer) return;
    // Must come before the pointer changes, since stopTimer cancels whatever m_timer points to.
    stopTimer();
    m_timer = timer;
    // Held values would wait for an expiry of the old timer that no longer comes.
    m_timerActive = false;
    bufferWriteToFlash();
}

// The same ownership rule holds as for the write delay timer. If failed values are waiting, the
// new timer starts at once, and its interval begins again at the first step.
void BLPersistencyManager::setRetryTimer(WriteDelayTimer* timer) {
    if (timer == nullptr) timer = &m_frameworkRetryTimer;
    if (timer == m_retryTimer) return;
    stopRetry();
    m_retryTimer = timer;
    if (!unsavedKeys().empty()) retryLater();
}

// Subscribes to the timer service with the interval. Without a subscription it reports false, and
// the callers then leave their running flag unset, so nobody waits for an expiry that cannot come.
bool BLPersistencyManager::FrameworkTimer::start(std::uint64_t intervalUs) {
    const qz::iface::mgr::system::timer::TimerArgument argument{
        0, static_cast<std::int64_t>(intervalUs)};
    m_subscription =
        m_owner.makeSubscription<TimerMgr::TimerAttribute>(m_owner.m_timerMgr, argument);
    return m_subscription != nullptr;
}

void BLPersistencyManager::FrameworkTimer::cancel() {
    if (m_subscription != nullptr) m_subscription->signOut();
    m_subscription = nullptr;
}

// Both timers report through this one callback and are told apart by the address of the
// subscription. A late message from a subscription that was cancelled or replaced matches neither
// and is dropped.
void BLPersistencyManager::onStatus(TimerSubscription& subscription,
                                    const qz::iface::mgr::system::timer::TimerStatus&) {
    if (&subscription == m_frameworkTimer.m_subscription) {
        onTimerExpiry();
    } else if (&subscription == m_frameworkRetryTimer.m_subscription) {
        onRetryExpiry();
    }
}

void BLPersistencyManager::onCancel(TimerSubscription& subscription) {
    if (&subscription == m_frameworkTimer.m_subscription) {
        // Forgotten before the handler runs: the subscription has ended, and the flush in the
        // handler may lead to new timer calls.
        m_frameworkTimer.m_subscription = nullptr;
        onTimerCancel();
    } else if (&subscription == m_frameworkRetryTimer.m_subscription) {
        m_frameworkRetryTimer.m_subscription = nullptr;
        onRetryCancel();
    }
}

// Makes the name for both buffer and file: key "volume" with profile 2 becomes "volume.User_2". As
// buffer entries carry the profile in their name, a value held for profile 1 still goes to the
// file of profile 1 after a switch.
std::string BLPersistencyManager::storageKey(const std::string& key) const {
    return key + ".User_" + std::to_string(m_userProfile);
}

bool BLPersistencyManager::read(const std::string& key, Bytes& out) {
    m_log.debug("BLPersistencyManager::read");
    const std::string stored = storageKey(key);
    m_log.debug("BLPersistencyManager::read %s", stored.c_str());

    bool ok;
    // The buffer goes first because a held value is newer than its file. Values whose write failed
    // are found here too.
    const auto held = m_writeBuffer.find(stored);
    if (held != m_writeBuffer.end()) {
        // An empty held value deletes the file at the next flush: nothing to read.
        ok = !held->second.data.empty();
        if (ok) out = held->second.data;
    } else {
        ok = FilePersistency(stored).read(out);
    }
    if (ok) {
        m_log.debug("BL Read key=%s len=%zu", key.c_str(), out.size());
    } else {
        m_log.debug("BL Read failed key=%s", key.c_str());
    }
    return ok;
}

bool BLPersistencyManager::write(const std::string& key, const Bytes& data) {
    m_log.debug("BLPersistencyManager::Write");
    // Set while a factory restore runs and after one that failed, so that no caller brings back a
    // setting the restore removes.
    if (m_RestoreFactorySettingFlag) {
        m_log.debug("m_RestoreFactorySettingFlag == true and can't write any more");
        return false;
    }
    const std::string stored = storageKey(key);
    // With a delay of 300 seconds, a write at 0 goes to disk and starts the period, and one at 10
    // seconds is held here and reported as stored. The expiry at 300 writes it, and an expiry at
    // 600 with nothing held ends the period. An entry already marked as failed keeps its mark, so
    // the retry timer tries the new value as well.
    if (m_timerActive && !m_writeThrough) {
        // Assigned in place: a key rewritten within the period reuses its buffer.
        HeldValue& held = m_writeBuffer[stored];
        held.key = key;
        held.data = data;
        return true;
    }
    // A value still held for the key is older than this one and must not follow it.
    m_writeBuffer.erase(stored);
    m_log.debug("BLPersistencyManager::Write %s", stored.c_str());
    if (FilePersistency(stored).write(data)) {
        // A failed write whose file already has the same bytes counts as success, since nothing is
        // lost.
        m_log.debug("BL Write key=%s len=%zu", key.c_str(), data.size());
    } else if (alreadyStored(stored, data)) {
        m_log.debug("BL Write failed key=%s, its file holds the value already", key.c_str());
    } else {
        m_log.debug("BL Write failed key=%s", key.c_str());
        // Without a folder nothing is ever stored: there is nothing to try again.
        if (!configuredDirectory().empty()) holdFailed(stored, key, data);
        // The caller learns of the failure although the value may be held: read then returns it,
        // and a retry can still store it.
        return false;
    }
    startTimer();
    // Follows the timer and is not simply set to true: if the timer did not start or the delay is
    // 0, the next write must go straight to disk, as no expiry would flush it.
    m_timerActive = m_timerRunning;
    return true;
}

bool BLPersistencyManager::clear(const std::string& key, bool remove) {
    m_log.debug("BLPersistencyManager::Clear");
    const std::string stored = storageKey(key);
    // A held value would bring the key back at the next flush.
    m_writeBuffer.erase(stored);
    // The erased value may have been the last failed one, and then there is nothing left to retry.
    if (unsavedKeys().empty()) stopRetry();
    FilePersistency store(stored);
    const bool ok = remove ? store.remove() : store.clear();
    if (!ok) {
        m_log.debug("Clear failed key=%s", key.c_str());
    } else if (remove) {
        m_log.debug("Clear key remove=%s", key.c_str());
    } else {
        m_log.debug("Clear key clear=%s", key.c_str());
    }
    return ok;
}

// The new subscriber gets the current status at once and need not wait for a change. The pointer
// is its identity for signing out and is not followed here.
void BLPersistencyManager::signInStatus(const void* subscriber, std::function<void(Status)> push) {
    m_statusSubscribers.emplace_back(subscriber, std::move(push));
    if (m_statusSubscribers.back().second) m_statusSubscribers.back().second(m_status);
}

bool BLPersistencyManager::signOutStatus(const void* subscriber) {
    for (auto it = m_statusSubscribers.begin(); it != m_statusSubscribers.end(); ++it) {
        // Removes the first match alone, so a subscriber that signed in twice has to sign out
        // twice.
        if (it->first == subscriber) {
            m_statusSubscribers.erase(it);
            return true;
        }
    }
    return false;
}

void BLPersistencyManager::pushStatus(Status status) {
    // Stored before the pushes, so that a subscriber calling back, for instance to change the
    // profile, is judged by the new status.
    m_status = status;
    // A subscriber may sign out from its push: iterate over a copy.
    const auto subscribers = m_statusSubscribers;
    for (const auto& subscriber : subscribers) {
        if (subscriber.second) subscriber.second(status);
    }
}

void BLPersistencyManager::setMode(Mode mode) {
    Status status;
    switch (mode) {
    case Mode::NORMAL:
        m_log.debug("Mode set to NORMAL");
        m_writeThrough = false;
        status = Status::READ_WRITE;
        break;
    case Mode::WRITE_THROUGH:
        m_log.debug("Mode set to WRITE_THROUGH");
        m_writeThrough = true;
        status = Status::WRITE_THROUGH;
        break;
    case Mode::READ_ONLY:
        m_log.debug("Mode set to READ_ONLY");
        m_writeThrough = false;
        status = Status::READ_ONLY;
        break;
    // The mode to enter before a profile change: it flushes, writes through from then on and
    // pushes the NONE that setUserProfile asks for.
    case Mode::STOPPED:
        m_log.debug("Mode set to STOPPED");
        m_writeThrough = true;
        status = Status::NONE;
        break;
    default:
        // An unknown number, possible because SetMode casts what it receives, leaves mode and
        // status as they are and pushes nothing.
        return;
    }
    // Write-through comes before a shutdown or a profile change: what is held must be on
    // disk before the users act on the new status.
    if (m_writeThrough) bufferWriteToFlash();
    pushStatus(status);
}

bool BLPersistencyManager::restoreFactorySettings() {
    // Raised before the status goes out, so that writes made by subscribers in answer to the push
    // are already refused.
    m_RestoreFactorySettingFlag = true;
    pushStatus(Status::NONE);
    // Held values were written before the restore and must not come back after it.
    m_writeBuffer.clear();
    stopRetry();
    // On failure the flag stays raised and the status stays NONE: writes are refused until a later
    // restore succeeds.
    if (!removeAll()) return false;
    m_RestoreFactorySettingFlag = false;
    pushStatus(Status::READ_WRITE);
    return true;
}

// Goes on after a file that cannot be removed, so that as many as possible disappear, and reports
// the failure at the end. Files with other names in the folder are left alone. A folder that is
// not set or does not exist counts as failure.
bool BLPersistencyManager::removeAll() {
    m_log.debug("RemoveAll");
    const std::string directory = configuredDirectory();
    if (directory.empty() || !qz::base::os::Directory::exists(directory)) {
        m_log.debug("Error: Directory is empty");
        return false;
    }
    std::vector<std::string> names;
    qz::base::os::Directory::listFiles(directory, names);
    bool ok = true;
    for (const std::string& name : names) {
        if (!isSettingsFileName(name)) continue;
        const std::string path = directory + "/" + name;
        if (qz::base::os::File::remove(path)) {
            m_log.debug("File remove sucessful path = %s", path.c_str());
        } else {
            m_log.debug("File remove Error =  path = %s", path.c_str());
            ok = false;
        }
    }
    // The deletions must survive a power cut like any write does.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The removals are already done, so a folder that cannot be opened for the sync does not
    // change the result.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return ok;
}

// Choosing the current profile succeeds in any status. A real change needs NONE, because
// storageKey uses the new number from the next call on and users must not be reading or writing
// across the switch.
bool BLPersistencyManager::setUserProfile(std::int32_t profile) {
    m_log.debug("SetUserProfile: %d", profile);
    if (profile == m_userProfile) return true;
    if (m_status != Status::NONE) {
        m_log.error("Tried to set User while not in State NONE!");
        return false;
    }
    m_userProfile = profile;
    return true;
}

bool BLPersistencyManager::copyUserProfile(std::int32_t profile) {
    m_log.debug("CopyUserProfile not implemented yet");
    return false;
}

void BLPersistencyManager::onTimerExpiry() {
    m_log.debug("BLPersistencyManager::onStatus");
    // The period stays open after a flush, which relies on the timer repeating. A value that
    // failed keeps the buffer filled, so each expiry tries it again, and the period ends with the
    // first expiry that finds nothing held.
    if (!m_writeBuffer.empty()) {
        bufferWriteToFlash();
        return;
    }
    m_timerActive = false;
    stopTimer();
}

// Both flags fall before the flush, so the next write goes to disk and starts a fresh timer.
void BLPersistencyManager::onTimerCancel() {
    m_log.debug("BLPersistencyManager::onCancel");
    m_timerActive = false;
    m_timerRunning = false;
    // No expiry will come for what is held.
    bufferWriteToFlash();
}

void BLPersistencyManager::startTimer() {
    // A delay of 0 would give one expiry and then none: such a set-up writes everything through.
    if (m_timerRunning || m_writeDelay == 0) return;
    m_timerRunning = m_timer->start(m_writeDelay);
}

void BLPersistencyManager::stopTimer() {
    if (m_timerRunning) m_timer->cancel();
    m_timerRunning = false;
}

// Tries all held values, failed or not. Success means the buffer is empty, so the retry timer has
// no work left.
void BLPersistencyManager::bufferWriteToFlash() {
    if (flush(false)) {
        stopRetry();
    } else {
        retryLater();
    }
}

// With onlyFailed, values still waiting for their normal expiry are passed over and do not affect
// the result: true then means that no failed value is left, though the buffer may hold others.
bool BLPersistencyManager::flush(bool onlyFailed) {
    bool allWritten = true;
    for (auto it = m_writeBuffer.begin(); it != m_writeBuffer.end();) {
        HeldValue& held = it->second;
        if (onlyFailed && !held.failed) {
            ++it;
        } else if (FilePersistency(it->first).write(held.data)) {
            m_log.debug("BL bufferWriteToFlash Write key=%s len=%zu", held.key.c_str(),
                        held.data.size());
            // The log line comes first because held refers into the entry that is erased here.
            // Erase returns the next entry, so the loop must not advance by itself.
            it = m_writeBuffer.erase(it);
        } else if (alreadyStored(it->first, held.data)) {
            // Unchanged since its file was written (a stop writes every controller's settings):
            // nothing to keep, nothing lost.
            m_log.debug("BL bufferWriteToFlash Write failed key=%s, its file holds the value already",
                        held.key.c_str());
            it = m_writeBuffer.erase(it);
        } else {
            // Kept and tried again: the caller was told it was stored. Said once per value;
            // the store warns at every try, and the retry says which settings wait.
            if (!held.failed) m_log.debug("bufferWriteToFlash Write failed key=%s", held.key.c_str());
            held.failed = true;
            allWritten = false;
            ++it;
        }
    }
    return allWritten;
}

bool BLPersistencyManager::alreadyStored(const std::string& stored, const Bytes& data) {
    // An empty value deletes the file; a file that is not there is not proof enough of that.
    if (data.empty()) return false;
    Bytes onDisk;
    // Compares the full contents, so a file that cannot be read or differs in one byte does not
    // count as stored.
    return FilePersistency(stored).read(onDisk) && onDisk == data;
}

void BLPersistencyManager::holdFailed(const std::string& stored, const std::string& key,
                                      const Bytes& data) {
    HeldValue& held = m_writeBuffer[stored];
    held.key = key;
    held.data = data;
    held.failed = true;
    retryLater();
}

// Does nothing while a retry is running, so a further failure does not set the grown interval back
// to the first step. After finish no retry starts, since nobody would be there to take the expiry.
void BLPersistencyManager::retryLater() {
    if (m_retryRunning || m_finished) return;
    m_retryIntervalUs = RETRY_FIRST_US;
    m_retryRunning = m_retryTimer->start(m_retryIntervalUs);
    if (m_retryRunning) {
        m_log.warn("settings kept in memory until their files can be written: %s",
                   listed(unsavedKeys()).c_str());
    } else {
        m_log.error("settings kept in memory without a timer to try their files again: %s",
                    listed(unsavedKeys()).c_str());
    }
}

void BLPersistencyManager::stopRetry() {
    if (m_retryRunning) m_retryTimer->cancel();
    m_retryRunning = false;
}

void BLPersistencyManager::onRetryExpiry() {
    // An expiry can still arrive after the retry was stopped and must not start it again.
    if (!m_retryRunning) return;
    m_log.debug("BLPersistencyManager::onRetry");
    if (flush(true)) {
        stopRetry();
        m_log.warn("settings kept in memory are written to their files again");
        return;
    }
    // Doubles up to the limit: a first interval of 10 and a last one of 60 would give 10, 20, 40,
    // 60. At the limit the running timer is left to repeat; before that it has to be cancelled and
    // started anew for the longer interval.
    const std::uint64_t next = std::min(m_retryIntervalUs * 2, RETRY_LAST_US);
    if (next == m_retryIntervalUs) return;
    m_retryTimer->cancel();
    m_retryIntervalUs = next;
    m_retryRunning = m_retryTimer->start(next);
}

void BLPersistencyManager::onRetryCancel() {
    m_log.debug("BLPersistencyManager::onRetryCancel");
    // Tried again at the next flush or failure, at the latest at finish.
    m_retryRunning = false;
}

void BLPersistencyManager::Read(Call<PersistenceInterface::ReadRecord> call) {
    // The value is read straight into the call's result record, so it is in place before the call
    // is answered.
    answer(call, read(call->m_Argument.key, call->m_Result.data));
}

void BLPersistencyManager::Write(Call<PersistenceInterface::WriteRecord> call) {
    answer(call, write(call->m_Argument.key, call->m_Argument.data));
}

void BLPersistencyManager::Clear(Call<PersistenceInterface::ClearRecord> call) {
    answer(call, clear(call->m_Argument.key, call->m_Argument.remove));
}

void BLPersistencyManager::signInStatus(
    qz::comm::InterfaceBase::Registration<PersistenceInterface::StatusRecord> registration) {
    PersistenceInterface::StatusRecord* record = registration.record();
    if (record == nullptr) return;
    // The record's address is the identity that signOutStatus looks up later. The lambda keeps the
    // bare pointer, so the record must stay valid until it is signed out.
    signInStatus(static_cast<const void*>(record), [record](Status status) {
        PersistenceInterface::StatusStatus value;
        // The two enums are matched by number, so their values must be kept in step.
        value.status =
            static_cast<qz::iface::mgr::com::quellor::pellium::common::PersistenceTypes::Status>(
                status);
        record->push(value);
    });
}

void BLPersistencyManager::signOutStatus(PersistenceInterface::StatusRecord* record) {
    // Closed only when it was found in the list, so signing out a record that is not registered
    // leaves it untouched.
    if (record != nullptr && signOutStatus(static_cast<const void*>(record))) record->close();
}

void BLPersistencyManager::SetMode(Call<ControlInterface::SetModeRecord> call) {
    setMode(static_cast<Mode>(call->m_Argument.mode));
    qz::comm::succeedCallNoResult(call);
}

void BLPersistencyManager::RestoreFactorySettings(
    Call<ControlInterface::RestoreFactorySettingsRecord> call) {
    answer(call, restoreFactorySettings());
}

void BLPersistencyManager::SetUserProfile(Call<ControlInterface::SetUserProfileRecord> call) {
    answer(call, setUserProfile(static_cast<std::int32_t>(call->m_Argument.profile)));
}

void BLPersistencyManager::CopyUserProfile(Call<ControlInterface::CopyUserProfileRecord> call) {
    // Nothing is copied: the caller must not take it for done.
    answer(call, copyUserProfile(static_cast<std::int32_t>(call->m_Argument.profile)));
}

class ManagerFactoryBLPersistencyManager : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<BLPersistencyManager>(binder);
    }
    std::string getName() const override { return "BLPersistencyManager"; }
    bool isInternal() const override { return false; }
};

// Built when the program's static objects are initialised, which makes the manager known to the
// framework without a call from elsewhere.
static const qz::app::manager::FactoryRegistration g_factory(
    std::make_shared<ManagerFactoryBLPersistencyManager>());

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
