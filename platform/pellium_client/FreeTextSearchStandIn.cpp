/*
 * Answers search requests from built-in data and keeps each search's query, result items and
 * status under its handle. The setters only store parts of the query; startFtsSearch collects all
 * results at once, and requestResultList and getDetailsEx then read from what it stored. The
 * request jobs and the notification jobs run on the engine thread, so the maps need no lock, while
 * the two subscription counters are atomic because they change outside it. A handle must be
 * created before the other calls on a search accept it.
 */
#include "FreeTextSearchStandIn.h"

#include "SearchData.h"

#include <algorithm>
#include <sstream>

namespace qz::platform {
namespace {

namespace pellium = sdk::com::quellor::pellium;
namespace fts = pellium::fts;
using Listener = fts::FreeTextSearch::IListener;
using Reply = control::Reply<fts::FreeTextSearch>;
using searchdata::collect;
using searchdata::Found;

// Puts the values into one journal argument, with a space between two of them: {1, 4} gives "1 4",
// and an empty list gives an empty string.
std::string joined(const std::vector<int32_t>& values) {
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
    return out.str();
}

// Builds the refusal from a pointer to the listener's error method, so that the requests whose
// error callback takes just the ticket can share it.
Reply unknownHandle(void (Listener::*error)(pellium::Ticket)) {
    return [error](Listener& l, pellium::Ticket t) { (l.*error)(t); };
}

// The same for error callbacks that also take a code; the code is kErrorUnknownHandle in each
// case.
Reply unknownHandleWithCode(void (Listener::*error)(pellium::Ticket, int32_t)) {
    return [error](Listener& l, pellium::Ticket t) {
        (l.*error)(t, FreeTextSearchStandIn::kErrorUnknownHandle);
    };
}

}  // namespace

FreeTextSearchStandIn::FreeTextSearchStandIn(EngineCore& core)
    : ServiceStandIn(core, "fts::FreeTextSearch") {}

// Gives null for a handle that is not live. The pointer goes into the map and stays valid while
// other handles come and go, until this one is erased.
FreeTextSearchStandIn::Search* FreeTextSearchStandIn::find(Handle handle) {
    const auto it = m_searches.find(handle);
    return it == m_searches.end() ? nullptr : &it->second;
}

// The counter is read when the notification is due, not when the search starts, so a listener that
// subscribes between the two still hears of it.
void FreeTextSearchStandIn::notifyStatus(Handle handle, int32_t status) {
    if (m_statusSubscriptions.load() <= 0) return;
    broadcastEvent([handle, status](Listener& l) { l.onFtsStatus(handle, status); });
}

void FreeTextSearchStandIn::notifySize(Handle handle, uint32_t size) {
    if (m_sizeSubscriptions.load() <= 0) return;
    broadcastEvent([handle, size](Listener& l) { l.onResultListChanged(handle, size); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::createFtsSearchHandle(Ticket ticket) {
    return request(
        "CreateFtsSearchHandle", {}, ticket,
        [this]() -> Reply {
            // Counts live handles, not handles ever given out: with eight live the ninth create is
            // refused, and one delete makes room again.
            if (m_searches.size() >= kMaxHandles) {
                return [](Listener& l, Ticket t) {
                    l.onCreateFtsSearchHandleError(t, kErrorNoHandleLeft);
                };
            }
            // Goes on from the last handle instead of reusing the lowest free one, so a handle
            // just deleted does not come back at once. After 255 it wraps to 1, so 0 is never
            // given out: with 255 as the last and 1 still live, the next is 2. The loop ends
            // because at most seven handles are live here.
            Handle handle = m_lastHandle;
            do {
                handle = static_cast<Handle>(handle == 255 ? 1 : handle + 1);
            } while (m_searches.count(handle) != 0);
            m_lastHandle = handle;
            // Indexing the map is enough to create the search with its default query, status and
            // generation.
            m_searches[handle];
            return [handle](Listener& l, Ticket t) { l.onCreateFtsSearchHandle(t, handle); };
        },
        [](Listener& l, Ticket t) { l.onCreateFtsSearchHandleNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::deleteFtsSearchHandle(Handle handle,
                                                                              Ticket ticket) {
    return request(
        "DeleteFtsSearchHandle", {std::to_string(handle)}, ticket,
        [this, handle]() -> Reply {
            // Must go together with the search, since getDetailsEx looks through m_details without
            // asking whether the handle is live. Erasing an unknown handle does nothing.
            m_details.erase(handle);
            if (m_searches.erase(handle) == 0) {
                return unknownHandleWithCode(&Listener::onDeleteFtsSearchHandleError);
            }
            return [](Listener& l, Ticket t) { l.onDeleteFtsSearchHandle(t); };
        },
        [](Listener& l, Ticket t) { l.onDeleteFtsSearchHandleNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::setCountry(Handle handle,
                                                                   uint32_t countryIndex,
                                                                   Ticket ticket) {
    return request(
        "SetCountry", {std::to_string(handle), std::to_string(countryIndex)}, ticket,
        [this, handle]() -> Reply {
            // Only the handle decides the answer; the country index is passed as a request
            // argument and does not enter the query.
            if (find(handle) == nullptr) return unknownHandle(&Listener::onSetCountryError);
            return [](Listener& l, Ticket t) { l.onSetCountry(t); };
        },
        [](Listener& l, Ticket t) { l.onSetCountryNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::setSource(
    Handle handle, const std::vector<int32_t>& sources, Ticket ticket) {
    return request(
        "SetSource", {std::to_string(handle), joined(sources)}, ticket,
        [this, handle, sources]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) return unknownHandle(&Listener::onSetSourceError);
            // Takes effect with the next startFtsSearch, which is where the query is evaluated;
            // results already collected stay as they are.
            search->query.sources = sources;
            return [](Listener& l, Ticket t) { l.onSetSource(t); };
        },
        [](Listener& l, Ticket t) { l.onSetSourceNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::setSearchOption(Handle handle,
                                                                        int32_t searchOption,
                                                                        Ticket ticket) {
    return request(
        "SetSearchOption", {std::to_string(handle), std::to_string(searchOption)}, ticket,
        [this, handle, searchOption]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) return unknownHandleWithCode(&Listener::onSetSearchOptionError);
            search->query.searchOption = searchOption;
            return [](Listener& l, Ticket t) { l.onSetSearchOption(t); };
        },
        [](Listener& l, Ticket t) { l.onSetSearchOptionNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::setCenter(Handle handle, double latitude,
                                                                  double longitude,
                                                                  Ticket ticket) {
    return request(
        "SetCenter", {std::to_string(handle)}, ticket,
        [this, handle, latitude, longitude]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) return unknownHandle(&Listener::onSetCenterError);
            // Like the other setters this only changes the stored query, so results that are
            // already sorted keep their order until the search is started again.
            search->query.latitude = latitude;
            search->query.longitude = longitude;
            return [](Listener& l, Ticket t) { l.onSetCenter(t); };
        },
        [](Listener& l, Ticket t) { l.onSetCenterNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::startFtsSearch(
    Handle handle, const std::string& searchString, int32_t sortOrder, Ticket ticket) {
    return request(
        "StartFtsSearch", {std::to_string(handle), std::to_string(sortOrder)}, ticket,
        [this, handle, searchString, sortOrder]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) return unknownHandleWithCode(&Listener::onStartFtsSearchError);
            search->query.text = searchString;
            search->query.sortOrder = sortOrder;
            // A restart on the same handle replaces the former results. Items and details have to
            // be dropped together, or ids from the former list would still be answered by
            // getDetailsEx.
            search->items.clear();
            search->status = fts::SEARCHING;
            m_details.erase(handle);
            // The results are complete before the start is even answered; SEARCHING is a phase
            // only for the listeners. Each item's detail is filed under the handle and the ItemId.
            for (const Found& entry : collect(search->query, m_nextItemId)) {
                search->items.push_back(entry.item);
                m_details[handle][entry.item.ItemId] = entry.detail;
            }
            // Moves on by the number of items, so that the next search is handed another first id:
            // from 1, three results lead to 4. getDetailsEx gets ids without a handle and relies
            // on them to tell searches apart.
            m_nextItemId += static_cast<uint32_t>(search->items.size());
            // The notifications follow the answer, as a job of their own; a search cancelled
            // or restarted meanwhile has its own.
            const uint32_t generation = ++search->generation;
            core().thread().post([this, handle, generation] {
                // Looked up again because the handle may have been deleted since the job was
                // posted. With a restart in between, the first job carries generation 1 while the
                // search has 2, so it leaves and the second job notifies.
                Search* running = find(handle);
                if (running == nullptr || running->generation != generation ||
                    running->status != fts::SEARCHING) {
                    return;
                }
                notifyStatus(handle, fts::SEARCHING);
                notifySize(handle, static_cast<uint32_t>(running->items.size()));
                // Set before FINISHED is sent, so that the stored status agrees with the
                // notification. Until this point requestResultList reports SEARCHING, though with
                // the full list.
                running->status = fts::FINISHED;
                notifyStatus(handle, fts::FINISHED);
            });
            return [](Listener& l, Ticket t) { l.onStartFtsSearch(t); };
        },
        [](Listener& l, Ticket t) { l.onStartFtsSearchNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::cancelFtsSearch(Handle handle,
                                                                        Ticket ticket) {
    return request(
        "CancelFtsSearch", {std::to_string(handle)}, ticket,
        [this, handle]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) return unknownHandleWithCode(&Listener::onCancelFtsSearchError);
            // Only a search still in SEARCHING is cancelled. One that has finished, or was never
            // started, gets the same positive answer but no CANCELLED notification.
            const bool running = search->status == fts::SEARCHING;
            if (running) {
                // This also silences the job startFtsSearch has queued, which returns when the
                // status is no longer SEARCHING.
                search->status = fts::CANCELLED;
                core().thread().post([this, handle] { notifyStatus(handle, fts::CANCELLED); });
            }
            return [](Listener& l, Ticket t) { l.onCancelFtsSearch(t); };
        },
        [](Listener& l, Ticket t) { l.onCancelFtsSearchNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::requestResultList(Handle handle,
                                                                          uint32_t startIndex,
                                                                          uint32_t numElements,
                                                                          Ticket ticket) {
    return request(
        "RequestResultList",
        {std::to_string(handle), std::to_string(startIndex), std::to_string(numElements)},
        ticket,
        [this, handle, startIndex, numElements]() -> Reply {
            Search* search = find(handle);
            if (search == nullptr) {
                return unknownHandleWithCode(&Listener::onRequestResultListError);
            }
            const std::size_t size = search->items.size();
            // Both ends are cut to the list, so a window outside it is empty rather than an error.
            // With five items, start 3 and count 10 give items 3 and 4; start 9 gives first = last
            // = 5 and no items. The count reported is that of the whole list.
            const std::size_t first = std::min<std::size_t>(startIndex, size);
            const std::size_t last = std::min<std::size_t>(first + numElements, size);
            Items window(search->items.begin() + static_cast<std::ptrdiff_t>(first),
                         search->items.begin() + static_cast<std::ptrdiff_t>(last));
            // The reply gets copies, so it does not depend on the search still existing or being
            // unchanged when it is delivered.
            const int32_t status = search->status;
            const uint32_t count = static_cast<uint32_t>(size);
            return [status, count, window](Listener& l, Ticket t) {
                l.onRequestResultList(t, status, count, window);
            };
        },
        [](Listener& l, Ticket t) { l.onRequestResultListNotProcessed(t); });
}

FreeTextSearchStandIn::RequestId FreeTextSearchStandIn::getDetailsEx(
    const std::vector<ItemReference>& items, Ticket ticket) {
    std::vector<std::string> arguments;
    for (const ItemReference& item : items) arguments.push_back(std::to_string(item.ItemId));
    return request(
        "GetDetailsEx", arguments, ticket,
        [this, items]() -> Reply {
            fts::FtsDetails details;
            // All or nothing: one unknown id fails the whole request, even after others were
            // found. The details follow the order of the references, an id given twice is answered
            // twice, and an empty list gives an empty answer.
            for (const ItemReference& reference : items) {
                bool known = false;
                for (const auto& search : m_details) {
                    const auto it = search.second.find(reference.ItemId);
                    if (it == search.second.end()) continue;
                    details.push_back(it->second);
                    known = true;
                    break;
                }
                if (!known) {
                    return [](Listener& l, Ticket t) {
                        l.onGetDetailsExError(t, kErrorUnknownItem);
                    };
                }
            }
            return [details](Listener& l, Ticket t) { l.onGetDetailsEx(t, details); };
        },
        [](Listener& l, Ticket t) { l.onGetDetailsExNotProcessed(t); });
}

void FreeTextSearchStandIn::subscribeFtsStatus() {
    // Counts instead of setting a flag: after two subscriptions one unsubscription still leaves
    // the notifications on. The change is immediate, as it does not go through a request job.
    ++m_statusSubscriptions;
    control::hooks::record("fts::FreeTextSearch", "subscribeFtsStatus", {});
}

void FreeTextSearchStandIn::unsubscribeFtsStatus() {
    // Stops at zero, so an unsubscription too many does not swallow the next subscription.
    if (m_statusSubscriptions.load() > 0) --m_statusSubscriptions;
    control::hooks::record("fts::FreeTextSearch", "unsubscribeFtsStatus", {});
}

void FreeTextSearchStandIn::subscribeResultListChanged() {
    ++m_sizeSubscriptions;
    control::hooks::record("fts::FreeTextSearch", "subscribeResultListChanged", {});
}

void FreeTextSearchStandIn::unsubscribeResultListChanged() {
    // The same lower limit as for the status counter; the two counters are independent, so a
    // listener can take sizes without statuses.
    if (m_sizeSubscriptions.load() > 0) --m_sizeSubscriptions;
    control::hooks::record("fts::FreeTextSearch", "unsubscribeResultListChanged", {});
}

MadeService<fts::FreeTextSearch> makeFreeTextSearchStandIn(EngineCore& core) {
    return makeStandIn<fts::FreeTextSearch, FreeTextSearchStandIn>(core);
}

}  // namespace qz::platform
