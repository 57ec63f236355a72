#include "proto/LocalPoiSettings.h"

#include <utility>

namespace bl::mgr::poi {

namespace pb = proto::settings::poi;
namespace li = proto::settings::locationinfos;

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

bool LocalPoiSettings::fromProto(const Message& message)
{
    m_contexts.clear();
    const pb::EvCsPoiFilter& filter = message.evcspoifilter();
    m_evCsFilter.quickCharge = filter.quickcharge();
    m_evCsFilter.twentyFourHrsOpen = filter.twentyfourhrsopen();
    m_evCsFilter.freeOfCharge = filter.freeofcharge();
    m_evCsFilter.nowOpen = filter.nowopen();
    m_evCsFilter.membershipNames.assign(filter.membershipnames().begin(), filter.membershipnames().end());
    for (const pb::ContextCategoryShortcuts& stored : message.categoryshortcuts().contextcategoryshortcuts()) {
        const li::LocationContext& context = stored.context();
        if (findEntry(context.hmicontext(), context.appid()) != nullptr) {
            continue;
        }
        ContextShortcuts entry;
        entry.hmiContext = context.hmicontext();
        entry.appId = context.appid();
        entry.inputInstanceNumber = context.inputinstancenumber();
        for (const li::LocationCategoryInfo& info : stored.locationcategoryinfos().locationcategoryinfos()) {
            entry.categories.push_back({info.categoryname(), info.sourceid(), info.poicategoryid()});
        }
        m_contexts.push_back(std::move(entry));
    }
    return true;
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
    return const_cast<ContextShortcuts*>(std::as_const(*this).find(hmiContext, appId));
}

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

void LocalPoiSettings::setShortcuts(int32_t hmiContext, int32_t appId, uint32_t inputInstanceNumber,
                                    std::vector<CategoryShortcut> categories)
{
    ContextShortcuts* entry = findEntry(hmiContext, appId);
    if (entry == nullptr) {
        m_contexts.push_back(ContextShortcuts{hmiContext, appId, 0, {}});
        entry = &m_contexts.back();
    }
    entry->inputInstanceNumber = inputInstanceNumber;
    entry->categories = std::move(categories);
}

}  // namespace bl::mgr::poi
