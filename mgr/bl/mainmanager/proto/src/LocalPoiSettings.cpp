/*
 * Keeps category shortcuts per pair of HMI context and app id, together with the EvCs filter, and
 * converts both to and from their protobuf message. Reading has two steps: a local StoredLists
 * gathers the lists, applying the limits and dropping repeated contexts, and takeOver then moves
 * them into the members with the rest of the message. fromProto starts from a parsed message and
 * fromBytes from raw bytes, but both end in takeOver, so the members change only once the input
 * has been read in full. setShortcuts, find and forget work on the same m_contexts and rely on one
 * entry per pair.
 */
#include "proto/LocalPoiSettings.h"

#include "proto/StoredElements.h"

#include <utility>

namespace bl::mgr::poi {

namespace pb = proto::settings::poi;
namespace li = proto::settings::locationinfos;

// Contexts and names are appended, so the message has to come in without any, or they would be
// stored twice. A part with nothing in it is not even created, because calling its mutable_
// accessor would already mark it as present.
bool LocalPoiSettings::toProto(Message& message)
{
    if (!m_evCsFilter.empty()) {
        pb::EvCsPoiFilter& filter = *message.mutable_evcspoifilter();
        filter.set_quickcharge(m_evCsFilter.quickCharge);
        filter.set_twentyfourhrsopen(m_evCsFilter.twentyFourHrsOpen);
        filter.set_freeofcharge(m_evCsFilter.freeOfCharge);
        filter.set_nowopen(m_evCsFilter.nowOpen);
        for (const std::string& name : m_evCsFilter.membershipNames) {
            filter.add_membershipnames(name);
        }
    }
    if (m_contexts.empty()) {
        return true;
    }
    pb::CategoryShortcuts& all = *message.mutable_categoryshortcuts();
    for (const ContextShortcuts& entry : m_contexts) {
        pb::ContextCategoryShortcuts& stored = *all.add_contextcategoryshortcuts();
        li::LocationContext& context = *stored.mutable_context();
        context.set_hmicontext(static_cast<li::HmiContext>(entry.hmiContext));
        context.set_appid(static_cast<li::AppId>(entry.appId));
        context.set_inputinstancenumber(0);
        // A context without shortcuts is still stored, only without the infos part. On reading,
        // the missing part yields an empty list, so an entry with an empty list stays distinct
        // from no entry at all.
        if (entry.categories.empty()) {
            continue;
        }
        li::LocationCategoryInfos& infos = *stored.mutable_locationcategoryinfos();
        for (const CategoryShortcut& category : entry.categories) {
            li::LocationCategoryInfo& info = *infos.add_locationcategoryinfos();
            info.set_categoryname(category.categoryName);
            info.set_sourceid(category.sourceId);
            info.set_poicategoryid(category.poiCategoryId);
        }
    }
    return true;
}

namespace {

// The stored lists as the holder keeps them, an entry at a time, from a message or from the
// stored bytes: the first kMaxShortcuts shortcuts of a context (no more can be stored), and the
// first contexts and membership names up to [bounds] list_entries each (neither list has a bound
// of its own; the names come from a caller's list, and no context list can be longer than one).
struct StoredLists {
    const std::size_t bound = proto::storedListBound();
    std::vector<LocalPoiSettings::ContextShortcuts> contexts;
    std::size_t contextsLeftOut = 0;
    std::size_t shortcutsLeftOut = 0;
    std::vector<std::string> names;
    std::size_t namesLeftOut = 0;

    // Whether a stored context is kept: not one already read (of two entries of the same context
    // only the first counts), and within the bound.
    bool keeps(const li::LocationContext& context)
    {
        // Repeats are looked for before the bound is checked, so a repeat of a kept context is not
        // counted as left out. With a bound of 2 and stored contexts A, B, A, C, the second A is
        // skipped silently and C makes contextsLeftOut 1.
        for (const LocalPoiSettings::ContextShortcuts& entry : contexts) {
            if (entry.hmiContext == context.hmicontext() && entry.appId == context.appid()) {
                return false;
            }
        }
        if (contexts.size() >= bound) {
            ++contextsLeftOut;
            return false;
        }
        return true;
    }

    // Checks nothing itself: keeps() must have returned true for this context just before, or
    // repeated and surplus entries get in.
    void takeContext(const li::LocationContext& context, std::vector<LocalPoiSettings::CategoryShortcut> categories)
    {
        contexts.push_back({context.hmicontext(), context.appid(), context.inputinstancenumber(),
                            std::move(categories)});
    }

    // The list belongs to the context being read, while shortcutsLeftOut runs on over the
    // contexts. A context with 3 shortcuts more than kMaxShortcuts keeps the first kMaxShortcuts
    // and adds 3 to the count.
    void takeShortcut(const li::LocationCategoryInfo& info,
                      std::vector<LocalPoiSettings::CategoryShortcut>& categories)
    {
        if (categories.size() >= LocalPoiSettings::kMaxShortcuts) {
            ++shortcutsLeftOut;
            return;
        }
        categories.push_back({info.categoryname(), info.sourceid(), info.poicategoryid()});
    }

    void takeName(std::string name)
    {
        if (names.size() >= bound) {
            ++namesLeftOut;
            return;
        }
        names.push_back(std::move(name));
    }
};

}  // namespace

// The message is already parsed, so keeps() can be asked before the shortcuts are read, and those
// of a dropped context are never looked at. A missing part reads as its default instance, which
// gives empty lists.
bool LocalPoiSettings::fromProto(const Message& message)
{
    StoredLists lists;
    for (const pb::ContextCategoryShortcuts& stored : message.categoryshortcuts().contextcategoryshortcuts()) {
        if (!lists.keeps(stored.context())) {
            continue;
        }
        std::vector<CategoryShortcut> categories;
        for (const li::LocationCategoryInfo& info : stored.locationcategoryinfos().locationcategoryinfos()) {
            lists.takeShortcut(info, categories);
        }
        lists.takeContext(stored.context(), std::move(categories));
    }
    for (const std::string& name : message.evcspoifilter().membershipnames()) {
        lists.takeName(name);
    }
    takeOver(message, lists.contexts, lists.names);
    return true;
}

// Takes the list entries out of the bytes in two passes and parses only the remainder as a
// Message, so the lists are cut to their limits while being read and not afterwards. On false the
// members are as they were, since takeOver has not run.
bool LocalPoiSettings::fromBytes(const void* data, std::size_t size, std::string& leftOut)
{
    StoredLists lists;
    // Reused from one stored context to the next; ParseFromString clears it first, so nothing of
    // the previous context carries over.
    pb::ContextCategoryShortcuts context;
    li::LocationCategoryInfo info;
    std::string contextRest;
    // A context at a time, and its shortcuts one at a time: a context forged with millions of
    // them holds the first kMaxShortcuts. Whether they are kept is known once the context is
    // read, which may come after them.
    const proto::ElementTake takeContext = [&](const void* element, std::size_t length) {
        std::vector<CategoryShortcut> categories;
        // Shortcuts are counted before it is known whether their context is kept; for a dropped
        // one the count is set back to this value. With 2 left out so far and 5 more in a repeated
        // context it goes 2, 7, 2.
        const std::size_t leftOutBefore = lists.shortcutsLeftOut;
        if (!proto::forEachStoredElement(
                element, length,
                {pb::ContextCategoryShortcuts::kLocationCategoryInfosFieldNumber,
                 li::LocationCategoryInfos::kLocationCategoryInfosFieldNumber},
                proto::decodedElements(info, [&](const li::LocationCategoryInfo& i) { lists.takeShortcut(i, categories); }),
                &contextRest) ||
            !context.ParseFromString(contextRest)) {
            return false;
        }
        if (lists.keeps(context.context())) {
            lists.takeContext(context.context(), std::move(categories));
        } else {
            lists.shortcutsLeftOut = leftOutBefore;
        }
        return true;
    };
    std::string withoutContexts;
    std::string rest;
    Message message;
    // The order is fixed: the second pass works on what the first left over, and the parse on what
    // the second left over. The first failure skips the steps after it.
    if (!proto::forEachStoredElement(
            data, size,
            {Message::kCategoryShortcutsFieldNumber, pb::CategoryShortcuts::kContextCategoryShortcutsFieldNumber},
            takeContext, &withoutContexts) ||
        !proto::forEachStoredElement(
            withoutContexts.data(), withoutContexts.size(),
            {Message::kEvCsPoiFilterFieldNumber, pb::EvCsPoiFilter::kMembershipNamesFieldNumber},
            [&](const void* name, std::size_t length) {
                lists.takeName(std::string(static_cast<const char*>(name), length));
                return true;
            },
            &rest) ||
        !message.ParseFromString(rest)) {
        return false;
    }
    takeOver(message, lists.contexts, lists.names);
    // takeOver has moved the lists away by now, so the numbers kept are read from the members.
    proto::noteLeftOut(leftOut, "POI shortcut contexts", m_contexts.size(), lists.contextsLeftOut);
    // A shortcut is left out only when its context already holds kMaxShortcuts, so the constant is
    // the number kept whenever there is something to report.
    proto::noteLeftOut(leftOut, "shortcuts of a context", kMaxShortcuts, lists.shortcutsLeftOut);
    proto::noteLeftOut(leftOut, "membership names", m_evCsFilter.membershipNames.size(), lists.namesLeftOut);
    return true;
}

// Moves from both lists, so a caller must not read them afterwards. The flags are taken without
// asking whether the filter is present: a message without one sets them to the message defaults,
// whatever the holder had before.
void LocalPoiSettings::takeOver(const Message& message, std::vector<ContextShortcuts>& contexts,
                                std::vector<std::string>& names)
{
    m_contexts = std::move(contexts);
    const pb::EvCsPoiFilter& filter = message.evcspoifilter();
    m_evCsFilter.quickCharge = filter.quickcharge();
    m_evCsFilter.twentyFourHrsOpen = filter.twentyfourhrsopen();
    m_evCsFilter.freeOfCharge = filter.freeofcharge();
    m_evCsFilter.nowOpen = filter.nowopen();
    m_evCsFilter.membershipNames = std::move(names);
}

void LocalPoiSettings::resetToDefaults()
{
    m_contexts.clear();
    m_evCsFilter = EvCsFilter();
}

const char* LocalPoiSettings::getSettingsName() const
{
    return kSettingsName;
}

// The pointer leads into m_contexts and holds only until an entry is added or removed or the
// settings are read anew. Null means that the pair has no entry.
const LocalPoiSettings::ContextShortcuts* LocalPoiSettings::find(int32_t hmiContext, int32_t appId) const
{
    for (const ContextShortcuts& entry : m_contexts) {
        if (entry.hmiContext == hmiContext && entry.appId == appId) {
            return &entry;
        }
    }
    return nullptr;
}

LocalPoiSettings::ContextShortcuts* LocalPoiSettings::findEntry(int32_t hmiContext, int32_t appId)
{
    // as_const selects the const find, which keeps the search in one place. Casting the const away
    // is allowed because this object is not const here.
    return const_cast<ContextShortcuts*>(std::as_const(*this).find(hmiContext, appId));
}

// Returns whether there was an entry. Erasing invalidates the iterator, so the loop ends at once;
// that is enough, as a pair has no second entry.
bool LocalPoiSettings::forget(int32_t hmiContext, int32_t appId)
{
    for (auto entry = m_contexts.begin(); entry != m_contexts.end(); ++entry) {
        if (entry->hmiContext == hmiContext && entry->appId == appId) {
            m_contexts.erase(entry);
            return true;
        }
    }
    return false;
}

// Replaces the whole list of the pair instead of adding to it, and creates the entry if there is
// none. An empty list keeps the entry; removing it takes forget. The readers keep only
// kMaxShortcuts per context, so a list must stay within that to come back whole.
void LocalPoiSettings::setShortcuts(int32_t hmiContext, int32_t appId, uint32_t inputInstanceNumber,
                                    std::vector<CategoryShortcut> categories)
{
    ContextShortcuts* entry = findEntry(hmiContext, appId);
    if (entry == nullptr) {
        m_contexts.push_back(ContextShortcuts{hmiContext, appId, 0, {}});
        // Taken after push_back, which may move the entries to new memory.
        entry = &m_contexts.back();
    }
    entry->inputInstanceNumber = inputInstanceNumber;
    entry->categories = std::move(categories);
}

}  // namespace bl::mgr::poi
