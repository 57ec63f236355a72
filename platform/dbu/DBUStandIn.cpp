// The stand-in map-update library: records every call, answers configure and start with
// scripted results (default 0; configure refuses a vector that does not begin with "DBU"), and
// serves an update service. The service's answers and attribute values are built and queued on
// a thread of its own, in request order; tests script answers (control::scriptReply) and push
// values (control::notify) as with the engine services.
//
// What the service offers comes from the update folder it is pointed at: "*.pkg" files are
// update regions of one map product (an incremental offer, one region per file in name order),
// otherwise "*.img" files make one full update of their total size; a folder with neither, or
// an online source, offers nothing (an AvailableUpdates value with STATUS_ERROR). A download
// plays its progress; an incremental region installs itself after its download, and the
// installation of a full update ends with STATUS_INSTALL_FINISHED.

#include "dbu/DBU.h"
#include "platformcontrol/StandInHooks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace qz::platform {
namespace {

using control::Operation;
namespace hooks = control::hooks;
namespace du = sdk::com::quellor::pellium::dbupdate;
using DBUpdate = du::DBUpdate;
using Ticket = sdk::com::quellor::pellium::Ticket;
using RequestId = sdk::com::quellor::pellium::RequestId;

// Two journal names: the library's own calls go under the first, the calls on its update service
// under the second. Tests filter by these texts.
const char* const kObject = "DBULibrary";
const char* const kService = "dbupdate::DBUpdate";
// configure's answer to an argument vector it cannot read.
const int kBadArguments = 15;
// Pause between two progress values of a download or an installation.
const std::chrono::milliseconds kProgressStep(20);
// Most package files one folder is read for.
const std::size_t kMaxPackages = 64;

std::string number(std::uint64_t value) { return std::to_string(value); }

// Joins with commas for the journal: {1, 2, 3} gives "1,2,3", an empty list gives an empty text.
std::string numbers(const std::vector<std::int32_t>& values) {
    std::string text;
    for (std::int32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// The offer of an update folder (see the file's head).
du::AvailableUpdates describeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    du::AvailableUpdates value;
    // Set first, so that an empty path, a missing folder and a folder without usable files all
    // return the error status without further handling.
    value.status = du::STATUS_ERROR;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return value;
    std::vector<std::pair<std::string, std::uint64_t>> regions;
    std::uint64_t imageSize = 0;
    bool image = false;
    // The error_code overloads keep file system failures from throwing on the service thread. An
    // error while opening or advancing ends the loop, and what was collected until then is still
    // offered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const fs::path& path = it->path();
        const std::uint64_t size = it->file_size(error);
        if (path.extension() == ".pkg" && regions.size() < kMaxPackages) {
            regions.emplace_back(path.stem().string(), size);
        } else if (path.extension() == ".img") {
            image = true;
            imageSize += size;
        }
    }
    // Directory order is unspecified. Sorting by name makes the region numbers below the same on
    // every run for the same files.
    std::sort(regions.begin(), regions.end());
    // Packages win over images: a folder with both kinds makes an incremental offer and the image
    // size is not used.
    if (!regions.empty()) {
        du::Product product;
        product.productNumbers[0] = 7;
        product.productNumbers[1] = 1;
        product.productNumbers[2] = 2026;
        product.productNumbers[3] = 12;
        product.productName = "QZ Map";
        product.flags = 1;
        product.versionText = "2026.06";
        for (std::size_t i = 0; i < regions.size(); ++i) {
            // Region numbers start at 1. With a.pkg of 100 bytes and b.pkg of 300, region 1 is "a"
            // (table entry 1001, download 100, stored 200) and region 2 is "b" (1002, 300, 600).
            const std::int32_t regionNumber = static_cast<std::int32_t>(i + 1);
            product.regionTable.push_back({regionNumber, regions[i].first,
                                           1000u + static_cast<std::uint32_t>(i + 1)});
            du::Version version;
            version.versionNumber = 202612;
            version.dateTime = "2026-12-01";
            version.downloadSize = regions[i].second;
            version.storedSize = regions[i].second * 2;
            product.regions.push_back({regionNumber, regions[i].first, {version}});
        }
        value.status = du::STATUS_PACKAGE_AVAILABLE;
        value.updateKind = du::UPDATE_KIND_INCREMENTAL;
        value.products.push_back(product);
    } else if (image) {
        value.status = du::STATUS_PACKAGE_AVAILABLE;
        value.updateKind = du::UPDATE_KIND_FULL;
        value.fullUpdate.version = "2026.12";
        value.fullUpdate.productName = "QZ Map";
        value.fullUpdate.dateTime = "2026-12-01";
        value.fullUpdate.size = imageSize;
        value.fullUpdate.estimatedTime = 600;
    }
    return value;
}

// Each listener has an Entry with its own event queue. A request gets its id and journal entry on
// the caller's thread and is then posted as a step. The service thread runs the step, which builds
// the answer, puts it into the listeners' queues and calls onEventsPending. The listener's side
// pulls the events with dispatchEvents, so the callbacks run on the thread that pulls. m_mutex
// guards entries, queues and steps; it is released around calls into a listener, which may
// therefore call back into the service.
class DBUpdateStandIn final : public DBUpdate, private hooks::ServiceHook {
public:
    using Event = std::function<void(IListener&)>;
    using Reply = control::Reply<DBUpdate>;

    DBUpdateStandIn() : m_key(control::detail::serviceKey<DBUpdate>()) {
        // Started in the body, when all members exist, because run uses the mutex, the condition
        // variables and the queues at once.
        m_thread = std::thread([this] { run(); });
        hooks::attach(m_key, this);
    }

    ~DBUpdateStandIn() {
        // Comes first and without m_mutex held: detach waits for running hook calls, and those
        // take m_mutex themselves. Afterwards no hook can post to a service that is ending.
        hooks::detach(m_key, this);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        // The thread must have left run before the members it uses are destroyed. For the same
        // reason the service cannot be destroyed from its own thread, which would be joining
        // itself.
        m_thread.join();
    }

    DBUpdateStandIn(const DBUpdateStandIn&) = delete;
    DBUpdateStandIn& operator=(const DBUpdateStandIn&) = delete;

    bool addListener(IListener* listener) override {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Null and a listener that is already registered are refused, so a listener has at
            // most one entry and find is unambiguous.
            if (listener != nullptr && find(listener) == nullptr) {
                entry = std::make_shared<Entry>();
                entry->listener = listener;
                entry->queue.push_back([this](IListener& l) { l.onAvailable(this); });
                m_entries.push_back(entry);
            }
        }
        hooks::record(kService, "addListener", {control::pointerText(listener)}, entry ? "1" : "0");
        // Outside the lock, since it calls into the listener. The first onEventsPending, for the
        // queued onAvailable, thus arrives on the adding thread before addListener returns.
        if (entry) notifyPending(entry);
        return entry != nullptr;
    }

    bool removeListener(IListener* listener) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                           [listener](const auto& e) { return e->listener == listener; });
        const bool found = position != m_entries.end();
        hooks::record(kService, "removeListener", {control::pointerText(listener)}, found ? "1" : "0");
        if (!found) return false;
        std::shared_ptr<Entry> entry = *position;
        m_entries.erase(position);
        // Others may still hold the entry through a shared_ptr, for example broadcast's list of
        // targets. The flag tells them to leave the listener alone, and the cleared queue drops
        // undelivered events.
        entry->removed = true;
        entry->queue.clear();
        // The caller may free the listener once this returns: wait for other threads in it.
        const std::thread::id self = std::this_thread::get_id();
        // Threads announce themselves in busy before they call the listener, and leave wakes this
        // wait. The caller's own id is allowed: a listener that removes itself from within its
        // callback would otherwise wait for itself forever.
        m_idle.wait(lock, [&] {
            return std::all_of(entry->busy.begin(), entry->busy.end(),
                               [self](std::thread::id id) { return id == self; });
        });
        return true;
    }

    // Delivers one event per call and tells whether more are waiting, so a caller repeats it until
    // it returns false. An unknown listener or an empty queue gives false at once.
    bool dispatchEvents(IListener* listener) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::shared_ptr<Entry> entry = find(listener);
        if (!entry || entry->queue.empty()) return false;
        Event event = std::move(entry->queue.front());
        entry->queue.pop_front();
        // Entered before the lock is released, so that a removeListener on another thread sees
        // this call and waits for it to end.
        entry->busy.push_back(std::this_thread::get_id());
        lock.unlock();
        event(*listener);
        lock.lock();
        leave(*entry);
        // The callback may have removed its own listener. The local shared_ptr keeps the entry
        // alive for this check, and false then stops the caller's loop.
        return !entry->removed && !entry->queue.empty();
    }

    RequestId SetUpdateSource(const std::string& path, const std::string& second,
                              const std::string& url, const std::string& userName,
                              const std::string& password, const std::string& key,
                              Ticket ticket) override {
        // Credentials are never journaled: only whether they were given.
        return request("SetUpdateSource",
                       {path, second, url, userName.empty() ? "" : "(user)",
                        password.empty() ? "" : "(password)", key.empty() ? "" : "(key)"},
                       ticket, [this, path] {
                           // Runs on the service thread when the request's turn comes, so a later
                           // RequestAvailableUpdates sees this path. With a scripted answer, or
                           // while unavailable, this function is not run and the source stays as
                           // it was.
                           m_source = path;
                           return Reply([](IListener& l, Ticket t) { l.onSetUpdateSource(t); });
                       });
    }

    RequestId SetUpdatePackageMetaData(const std::vector<std::pair<std::string, std::string>>& files,
                                       const std::string& text, Ticket ticket) override {
        // File names and sizes only; the content stays out of the journal.
        std::vector<std::string> arguments;
        for (const auto& file : files) arguments.push_back(file.first + ":" + number(file.second.size()));
        arguments.push_back(text);
        return request("SetUpdatePackageMetaData", arguments, ticket, [] {
            return Reply([](IListener& l, Ticket t) { l.onSetUpdatePackageMetaData(t); });
        });
    }

    RequestId RequestAvailableUpdates(std::uint32_t requestNumber, const std::vector<std::uint32_t>& list,
                                      Ticket ticket) override {
        return request("RequestAvailableUpdates", {number(requestNumber), number(list.size())}, ticket,
                       [this, requestNumber] {
                           // The folder is read when the request is processed, so files added
                           // since SetUpdateSource are part of the offer.
                           du::AvailableUpdates value = describeFolder(m_source);
                           value.requestNumber = requestNumber;
                           queueValue(true, [value](IListener& l) { l.onAvailableUpdates(value); });
                           // An empty reply means that no answer callback follows; the result
                           // travels as the attribute value queued above and needs a subscriber.
                           return Reply();
                       });
    }

    RequestId DownloadUpdate(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                             std::uint32_t regionId, const std::vector<std::int32_t>& regionNumbers,
                             std::uint32_t requestNumber, Ticket ticket) override {
        // All five numbers zero ask for the whole database; anything else means a region of a
        // product. InstallUpdate uses the same test.
        const bool full = p0 == 0 && p1 == 0 && p2 == 0 && p3 == 0 && regionId == 0;
        return request("DownloadUpdate",
                       {number(p0), number(p1), number(p2), number(p3), number(regionId),
                        numbers(regionNumbers), number(requestNumber)},
                       ticket, [this, full, requestNumber] {
                           // playProgress only queues the values, so onDownloadUpdate reaches the
                           // listeners' queues before the first of them. A full download gives 50
                           // and 100 and then waits for InstallUpdate; an incremental one gives
                           // 25, 75, 100 and goes on to install with 50, 100. That makes five
                           // steps, at least 100 ms in all.
                           if (full) {
                               playProgress(requestNumber, du::STATUS_DOWNLOADING, {50});
                               playProgress(requestNumber, du::STATUS_DOWNLOAD_FINISHED, {100});
                           } else {
                               playProgress(requestNumber, du::STATUS_DOWNLOADING, {25, 75, 100});
                               playProgress(requestNumber, du::STATUS_INSTALLING, {50, 100});
                           }
                           return Reply([](IListener& l, Ticket t) { l.onDownloadUpdate(t); });
                       });
    }

    RequestId InstallUpdate(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3,
                            std::uint32_t regionId, const std::vector<std::int32_t>& regionNumbers,
                            std::uint32_t requestNumber, Ticket ticket) override {
        return request("InstallUpdate",
                       {number(p0), number(p1), number(p2), number(p3), number(regionId),
                        numbers(regionNumbers), number(requestNumber)},
                       ticket, [this, requestNumber, full = p0 == 0 && p1 == 0 && p2 == 0 && p3 == 0 && regionId == 0] {
                           playProgress(requestNumber, du::STATUS_INSTALLING, {50, 100});
                           // A whole database replaced: the engine tells that it is done.
                           if (full) playProgress(requestNumber, du::STATUS_INSTALL_FINISHED, {100});
                           return Reply([](IListener& l, Ticket t) { l.onInstallUpdate(t); });
                       });
    }

    RequestId CancelRequest(std::uint32_t requestNumber, std::uint32_t reserved) override {
        // There is no ticket to pass on, so the last journal argument reads "null".
        return request("CancelRequest", {number(requestNumber), number(reserved)}, nullptr,
                       [this, requestNumber] {
                           // A download or installation still playing stops with STATUS_CANCELED.
                           if (dropProgress()) {
                               du::Progress canceled;
                               canceled.requestNumber = requestNumber;
                               canceled.status = du::STATUS_CANCELED;
                               queueValue(false, [canceled](IListener& l) { l.onProgress(canceled); });
                           }
                           return Reply();
                       });
    }

    RequestId ApplyUpdate(std::uint32_t requestNumber, Ticket ticket) override {
        return request("ApplyUpdate", {number(requestNumber)}, ticket, [] {
            return Reply([](IListener& l, Ticket t) { l.onApplyUpdate(t); });
        });
    }

    RequestId SetMetaInfo(const du::MetaInfo& metaInfo, Ticket ticket) override {
        // No callback follows the default answer; the request shows only in the journal.
        return request("SetMetaInfo", {metaInfo.first, metaInfo.second, metaInfo.third}, ticket,
                       [] { return Reply(); });
    }

    RequestId ExportMetaInfo(const std::string& publicKey, const std::string& path,
                             Ticket ticket) override {
        // The key's length only. Nothing is written: the answer names the file an engine writes.
        return request("ExportMetaInfo", {number(publicKey.size()), path}, ticket, [path] {
            // For the path "/data" the answer names "/data/METAINFO.DAT".
            const std::string file = path + "/METAINFO.DAT";
            return Reply([file](IListener& l, Ticket t) { l.onExportMetaInfo(t, file); });
        });
    }

    bool subscribeAvailableUpdates(IListener* listener) override {
        return subscription("subscribeAvailableUpdates", listener, &Entry::availableUpdates, true);
    }
    bool unsubscribeAvailableUpdates(IListener* listener) override {
        return subscription("unsubscribeAvailableUpdates", listener, &Entry::availableUpdates, false);
    }
    bool subscribeProgress(IListener* listener) override {
        return subscription("subscribeProgress", listener, &Entry::progress, true);
    }
    bool unsubscribeProgress(IListener* listener) override {
        return subscription("unsubscribeProgress", listener, &Entry::progress, false);
    }

private:
    // What the service keeps per listener, guarded by m_mutex. It is held by shared_ptr because a
    // thread may still be using an entry that removeListener has just taken out of the list.
    struct Entry {
        IListener* listener = nullptr;
        std::deque<Event> queue;
        // One id per call now running in the listener. A thread appears twice when onEventsPending
        // calls dispatchEvents directly.
        std::vector<std::thread::id> busy;
        bool removed = false;
        bool availableUpdates = false;
        bool progress = false;
    };

    // One step of the service's thread, after its pause.
    struct Step {
        std::chrono::milliseconds pause{0};
        std::function<void()> work;
        // Selects the queue in post: true for the timed timeline, false for the steps that run at
        // once.
        bool progress = false;
    };

    std::shared_ptr<Entry> find(IListener* listener) const {
        for (const auto& entry : m_entries)
            if (entry->listener == listener) return entry;
        return nullptr;
    }

    // Under the lock.
    void leave(Entry& entry) {
        // Removes one occurrence only. When dispatchEvents is nested in onEventsPending on the
        // same thread, the outer call must stay listed until it ends too.
        const auto position = std::find(entry.busy.begin(), entry.busy.end(), std::this_thread::get_id());
        if (position != entry.busy.end()) entry.busy.erase(position);
        m_idle.notify_all();
    }

    void notifyPending(const std::shared_ptr<Entry>& entry) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Between queuing and this point another thread may have pulled the events or removed the
        // listener; then there is nothing to announce.
        if (entry->removed || entry->queue.empty()) return;
        IListener* listener = entry->listener;
        entry->busy.push_back(std::this_thread::get_id());
        lock.unlock();
        listener->onEventsPending(this);
        lock.lock();
        leave(*entry);
    }

    // Service thread: the event for every listener (attribute values only while someone holds
    // that subscription).
    // Under the lock.
    bool subscribed(int attribute) const {
        // Attribute 0 stands for answers and notifications, which need no subscription; 1 is the
        // available updates value and 2 is progress. One subscriber among the listeners is enough.
        return attribute == 0 || std::any_of(m_entries.begin(), m_entries.end(), [attribute](const auto& e) {
                   return attribute == 1 ? e->availableUpdates : e->progress;
               });
    }

    void broadcast(const Event& event, int attribute) {
        std::vector<std::shared_ptr<Entry>> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!subscribed(attribute)) return;
            // All queues are filled under one lock, so listeners see events in the same order.
            // Once an attribute passes the check above, it goes to every registered listener, not
            // just to the subscribers.
            for (const auto& entry : m_entries) entry->queue.push_back(event);
            targets = m_entries;
        }
        // Works on the copied list without the lock, because onEventsPending may add or remove
        // listeners meanwhile.
        for (const auto& entry : targets) notifyPending(entry);
    }

    // Answers run in order; progress steps play one after the other, each after its pause, while
    // no answer waits (so a cancel takes effect at once).
    void post(Step step) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            (step.progress ? m_timeline : m_steps).push_back(std::move(step));
        }
        m_wake.notify_all();
    }

    // Service thread: an attribute value after the work queued so far.
    void queueValue(bool availableUpdates, Event event) {
        {
            // Nobody subscribed when the value is made: it is gone, also for a later subscriber.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Checked here and again in broadcast, when the step runs: a subscription dropped in
            // between also discards the value.
            if (!subscribed(availableUpdates ? 1 : 2)) return;
        }
        post({std::chrono::milliseconds(0),
              [this, availableUpdates, event] { broadcast(event, availableUpdates ? 1 : 2); }, false});
    }

    void playProgress(std::uint32_t requestNumber, du::ProgressStatus status,
                      const std::vector<std::uint32_t>& percents) {
        for (std::uint32_t percent : percents) {
            du::Progress value;
            value.requestNumber = requestNumber;
            value.status = status;
            value.percent = percent;
            // The remaining time shrinks with the percentage: 25 gives 7, 50 gives 5, 100 gives 0.
            // The values are unsigned, so percent must not exceed 100.
            value.seconds = (100 - percent) / 10;
            value.text = status == du::STATUS_INSTALLING ? "installing" : "downloading";
            post({kProgressStep, [this, value] { broadcast([value](IListener& l) { l.onProgress(value); }, 2); },
                  true});
        }
    }

    // Service thread: true when progress still waited to be played.
    bool dropProgress() {
        // Runs inside a step on the service thread, so no progress step can be under way at the
        // same time. Values already in a listener's queue are not taken back.
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool dropped = !m_timeline.empty();
        m_timeline.clear();
        // The due time belonged to a step that is now gone. Left set, it would shorten the pause
        // of the next progress step.
        m_dueSet = false;
        return dropped;
    }

    RequestId request(const char* operation, const std::vector<std::string>& arguments, Ticket ticket,
                      std::function<Reply()> makeAnswer) {
        // Every request comes through here. The script is taken now, on the caller's thread, and
        // not when the step runs, so queued scripts are matched to requests as they are made.
        const hooks::ScriptedReply script = hooks::takeReply(m_key, operation);
        RequestId id = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted before use, so the first request has id 1.
            id = ++m_requestIds;
        }
        std::vector<std::string> journal = arguments;
        journal.push_back(control::pointerText(ticket));
        // Recorded before the step is posted, so the journal shows the request before anything its
        // answer sets off.
        hooks::record(kService, operation, journal, "request " + std::to_string(id));
        // Fixed at the time of the request: a change of availability while the step waits does not
        // alter its answer. FOLLOW_ENGINE counts as available here.
        const bool available = hooks::availability(m_key) != control::Availability::UNAVAILABLE;
        post({std::chrono::milliseconds(0),
              [this, script, available, ticket, makeAnswer = std::move(makeAnswer), operation] {
                  Reply reply;
                  // A script goes before everything, even before unavailability. A scripted
                  // silence leaves reply empty, and nothing is sent.
                  if (script.scripted) {
                      if (script.reply) reply = *std::static_pointer_cast<Reply>(script.reply);
                  } else if (!available) {
                      reply = notProcessed(operation);
                  } else {
                      reply = makeAnswer();
                  }
                  // The reply is copied into the event and runs once per listener, on the thread
                  // that pulls it, with the ticket of the request.
                  if (reply) broadcast([reply, ticket](IListener& l) { reply(l, ticket); }, 0);
              },
              false});
        return id;
    }

    static Reply notProcessed(const std::string& operation) {
        static const std::map<std::string, void (IListener::*)(Ticket)> answers = {
            {"SetUpdateSource", &IListener::onSetUpdateSourceNotProcessed},
            {"SetUpdatePackageMetaData", &IListener::onSetUpdatePackageMetaDataNotProcessed},
            {"DownloadUpdate", &IListener::onDownloadUpdateNotProcessed},
            {"InstallUpdate", &IListener::onInstallUpdateNotProcessed},
            {"ApplyUpdate", &IListener::onApplyUpdateNotProcessed},
            {"ExportMetaInfo", &IListener::onExportMetaInfoNotProcessed},
        };
        const auto it = answers.find(operation);
        // Operations outside the table, such as RequestAvailableUpdates, CancelRequest and
        // SetMetaInfo, get no callback while the service is unavailable.
        if (it == answers.end()) return Reply();
        const auto member = it->second;
        return [member](IListener& l, Ticket t) { (l.*member)(t); };
    }

    bool subscription(const char* operation, IListener* listener, bool Entry::*flag, bool on) {
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::shared_ptr<Entry> entry = find(listener);
            // True is returned only for a real change: a second subscribe, an unsubscribe without
            // a subscription or an unknown listener gives false and is journaled as "0".
            if (entry && (*entry).*flag != on) {
                (*entry).*flag = on;
                changed = true;
            }
        }
        hooks::record(kService, operation, {control::pointerText(listener)}, changed ? "1" : "0");
        return changed;
    }

    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_ending || !m_steps.empty() || !m_timeline.empty(); });
            // Ends without playing what still waits in either queue.
            if (m_ending) return;
            std::deque<Step>* queue = &m_steps;
            // Progress gets its turn only when no answer waits, which lets a CancelRequest
            // overtake the steps it is meant to drop.
            if (m_steps.empty()) {
                const auto now = std::chrono::steady_clock::now();
                // The pause is measured once, from when the step is first considered. If a request
                // interrupts it after 8 of 20 ms, the step is still due at 20 and does not start
                // over.
                if (!m_dueSet) {
                    m_due = now + m_timeline.front().pause;
                    m_dueSet = true;
                }
                if (now < m_due) {
                    // Also wakes for a new answer or the end. Starting the loop again then decides
                    // afresh which queue is served.
                    m_wake.wait_until(lock, m_due, [this] { return m_ending || !m_steps.empty(); });
                    continue;
                }
                queue = &m_timeline;
                m_dueSet = false;
            }
            Step step = std::move(queue->front());
            queue->pop_front();
            // Steps take m_mutex themselves, in broadcast and post, so it must be free while they
            // run. It also lets callers go on posting.
            lock.unlock();
            step.work();
            lock.lock();
        }
    }

    // ServiceHook.
    void applyAvailability(control::Availability availability) override {
        const bool available = availability != control::Availability::UNAVAILABLE;
        // Called with the registry's lock held, so it only posts. The listeners hear of the change
        // from the service thread, behind the answers already waiting.
        post({std::chrono::milliseconds(0),
              [this, available] {
                  broadcast(available ? Event([this](IListener& l) { l.onAvailable(this); })
                                      : Event([this](IListener& l) { l.onUnavailable(this); }),
                            0);
              },
              false});
    }

    void notify(const std::shared_ptr<void>& notification) override {
        auto function = std::static_pointer_cast<control::Notification<DBUpdate>>(notification);
        // Sent as attribute 0, so a pushed value reaches the listeners even when none of them
        // holds a subscription.
        post({std::chrono::milliseconds(0),
              [this, function] { broadcast([function](IListener& l) { (*function)(l); }, 0); }, false});
    }

    std::size_t listenerCount() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

    const std::string m_key;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::deque<Step> m_steps;
    std::deque<Step> m_timeline;
    // When the front step of the timeline may run; meaningful only while m_dueSet is true.
    std::chrono::steady_clock::time_point m_due;
    bool m_dueSet = false;
    RequestId m_requestIds = 0;
    bool m_ending = false;
    // Service thread only.
    std::string m_source;
    std::thread m_thread;
};

class DBULibraryStandIn final : public sdk::DBULibrary {
public:
    // The object must come from new and must not be used afterwards. The private destructor leaves
    // this as the way to end it, and the service thread is joined on the way, so the call must not
    // come from that thread.
    void release() override {
        hooks::record(kObject, "release", {});
        delete this;
    }

    void setContextLogging(
        const boost::shared_ptr<qz::base::log::IContextLogging>& contextLogging) override {
        hooks::record(kObject, "setContextLogging", {control::pointerText(contextLogging.get())});
        m_contextLogging = contextLogging;
    }

    // Journal arguments: the vector's entries.
    int configure(int argc, const char* const* argv) override {
        std::vector<std::string> arguments;
        const bool readable = hooks::argumentList(argc, argv, arguments);
        // {"DBU", "--x"} gives 0; {"--x", "DBU"}, an empty vector and an unreadable one give 15. A
        // scripted result replaces either.
        const int fallback = readable && !arguments.empty() && arguments[0] == "DBU" ? 0 : kBadArguments;
        const int result = hooks::enter(Operation::DBU_CONFIGURE, arguments, fallback);
        // Follows the result that was returned, not the vector: a scripted 0 makes a refused
        // vector count as configured, and a scripted error makes start answer 15 by default.
        m_configured = result == 0;
        return result;
    }

    int start() override {
        const int result = hooks::enter(Operation::DBU_START, {}, m_configured ? 0 : kBadArguments);
        m_started = result == 0;
        return result;
    }

    DBUpdate* getDBUpdate() override {
        // Null before a successful start and after stop. The service itself exists all along, so a
        // pointer handed out earlier stays valid until release.
        DBUpdate* service = m_started ? &m_service : nullptr;
        hooks::record(kObject, "getDBUpdate", {}, control::pointerText(service));
        return service;
    }

    void stop() override {
        hooks::record(kObject, "stop", {});
        // Only the started state is dropped. The configuration remains, so start can follow
        // without another configure, and listeners stay registered.
        m_started = false;
    }

private:
    ~DBULibraryStandIn() = default;

    boost::shared_ptr<qz::base::log::IContextLogging> m_contextLogging;
    bool m_configured = false;
    bool m_started = false;
    // Declared last and so destroyed first: its thread has ended before the other members go.
    DBUpdateStandIn m_service;
};

}  // namespace
}  // namespace qz::platform

extern "C" qz::sdk::DBULibrary* qz_sdk_createDBU() {
    namespace hooks = qz::platform::control::hooks;
    // No exception may leave a function with C linkage. A failure to create the object, such as no
    // memory or no thread, becomes a null result with its text in the journal.
    try {
        qz::sdk::DBULibrary* library = new qz::platform::DBULibraryStandIn();
        hooks::record("DBULibrary", "qz_sdk_createDBU", {}, qz::platform::control::pointerText(library));
        return library;
    } catch (const std::exception& error) {
        hooks::record("DBULibrary", "qz_sdk_createDBU", {error.what()}, "null");
        return nullptr;
    }
}
