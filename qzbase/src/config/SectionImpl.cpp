#include "config/ConfigurationImpl.h"

#include "ConfigLog.h"
#include "config/SecretSettings.h"

#include <boost/make_shared.hpp>

#include <ostream>

namespace qz {
namespace base {
namespace config {

const ISectionPtr& SectionImpl::empty() {
    static const ISectionPtr section = boost::make_shared<SectionImpl>(std::string());
    return section;
}

namespace {

// A value as the log lines show it: each element masked by the one rule for secrets.
std::string shown(const std::string& key, const IValue& value) {
    if (isSecretKey(key)) return MASKED_VALUE;
    std::vector<std::string> elements;
    elements.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) elements.push_back(value.get(i, std::string()));
    std::string text("{");
    for (const std::string& element : maskedValues(key, elements)) {
        if (text.size() > 1) text += ',';
        text += '"' + element + '"';
    }
    return text + '}';
}

}  // namespace

void SectionImpl::set(const std::string& key, const std::string& value, bool overwrite) {
    const auto found = m_Values.find(key);
    if (found != m_Values.end()) {
        if (!overwrite) {
            detail::sectionLog().debug("Key '%s': not set with {\"%s\"}", key.c_str(),
                                       maskedValue(key, value).c_str());
            return;
        }
        if (detail::sectionLog().isDebugEnabled()) {
            detail::sectionLog().debug("Key '%s': overwrite %s with {\"%s\"}", key.c_str(),
                                       shown(key, *found->second).c_str(),
                                       maskedValue(key, value).c_str());
        }
        // The key is stored again under the spelling of this assignment.
        m_Values.erase(found);
    }
    m_Values.emplace(key, boost::make_shared<ValueImpl>(value));
}

void SectionImpl::append(const std::string& key, const std::string& value) {
    auto found = m_Values.find(key);
    if (found == m_Values.end()) {
        found = m_Values.emplace(key, boost::make_shared<ValueImpl>()).first;
    }
    // Values of a section are always ValueImpl objects made here.
    static_cast<ValueImpl&>(*found->second).add(value);
}

IValuePtr SectionImpl::get(const std::string& key) const {
    const auto found = m_Values.find(key);
    return found == m_Values.end() ? ValueImpl::empty() : found->second;
}

bool SectionImpl::contains(const std::string& key) const {
    return m_Values.find(key) != m_Values.end();
}

void SectionImpl::dump() const {
    const detail::LogContext& log = detail::sectionLog();
    if (!log.isDebugEnabled()) {
        return;
    }
    log.debug("Section %s contains %zu values", m_Name.c_str(), m_Values.size());
    for (const auto& entry : m_Values) {
        const std::string text = shown(entry.first, *entry.second);
        log.debug("%s.%s = %s", m_Name.c_str(), entry.first.c_str(), text.c_str());
    }
}

void SectionImpl::print(std::ostream& out, bool omitChainKeys) const {
    out << '[' << m_Name << "]\n";
    const bool skipChainKeys = omitChainKeys && m_Name == "main";
    for (const auto& entry : m_Values) {
        if (skipChainKeys && isChainKey(entry.first)) {
            continue;
        }
        entry.second->print(out, entry.first);
    }
}

std::pair<std::string, IValuePtr> SectionImpl::at(std::size_t index) const {
    if (index >= m_Values.size()) {
        return std::make_pair(std::string(), IValuePtr());
    }
    auto it = m_Values.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return *it;
}

}  // namespace config
}  // namespace base
}  // namespace qz
