/*
 * Stores sections by name and feeds them from files, text, streams or the command line. Each load
 * call builds a short-lived Loader that writes straight into this object, so a later load adds to
 * what earlier ones left. Exceptions end here as log lines: callers get no result, and settings
 * read before a failure remain. Lookups of unknown names give the shared empty section instead of
 * null.
 */
#include "config/ConfigurationImpl.h"

#include "ConfigLog.h"
#include "ConfigurationLoader.h"

#include <boost/make_shared.hpp>

#include <exception>
#include <ostream>

namespace qz {
namespace base {
namespace config {

// A key accepted by isBinaryChainKey must be listed here too, since the loader asks that function
// only after this one has said yes.
bool isChainKey(const std::string& key) {
    return key == "config" || key == "bincfg" || key == "include";
}

bool isBinaryChainKey(const std::string& key) { return key == "bincfg"; }

// Only releases this object's share; a section still held through a pointer elsewhere lives on,
// detached from the configuration.
void ConfigurationImpl::clear() { m_Sections.clear(); }

// The map holds no null pointers, because addSection rejects them and getOrCreateSection makes
// real objects, so a found entry can be used unchecked.
const ISectionPtr& ConfigurationImpl::getSection(const std::string& name) const {
    const auto found = m_Sections.find(name);
    return found == m_Sections.end() ? SectionImpl::empty() : found->second;
}

bool ConfigurationImpl::hasSection(const std::string& name) const {
    return m_Sections.find(name) != m_Sections.end();
}

// The caller gets no ownership; the pointer is good only while something still holds the section.
ISection* ConfigurationImpl::getSectionPtr(const std::string& name) const {
    return getSection(name).get();
}

const ISectionPtr& ConfigurationImpl::getOrCreateSection(const std::string& name) {
    auto found = m_Sections.find(name);
    if (found == m_Sections.end()) {
        found = m_Sections.emplace(name, boost::make_shared<SectionImpl>(name)).first;
    }
    return found->second;
}

// Emplace leaves an existing entry alone, so a second section of the same name is dropped without
// a message.
void ConfigurationImpl::addSection(const ISectionPtr& section) {
    if (section) {
        m_Sections.emplace(section->getName(), section);
    }
}

void ConfigurationImpl::parseCommandLine(int argc, char* argv[], bool replaceMissingWithEmpty,
                                         bool expandEnvironment) {
    try {
        Loader(*this, replaceMissingWithEmpty, expandEnvironment).parseCommandLine(argc, argv);
    } catch (const std::exception& e) {
        detail::configurationLog().error("Can't parse command line: %s", e.what());
    } catch (...) {
        detail::configurationLog().error("Can't parse command line");
    }
}

void ConfigurationImpl::load(const std::string& path, bool binary) {
    try {
        // Both flags are on: environment placeholders are expanded, and references that cannot be
        // resolved become empty text.
        Loader(*this, true, true).loadFile(path, binary);
    } catch (...) {
        detail::configurationLog().error("Can't read configuration file '%s'", path.c_str());
    }
}

void ConfigurationImpl::loadString(const std::string& text) {
    try {
        Loader(*this, true, true).parseText(text.data(), text.size());
    } catch (const std::exception& e) {
        detail::configurationLog().error("Can't parse configuration text: %s", e.what());
    } catch (...) {
        detail::configurationLog().error("Can't parse configuration text");
    }
}

void ConfigurationImpl::loadStream(std::istream& in, bool replaceMissingWithEmpty,
                                   bool expandEnvironment) {
    try {
        Loader(*this, replaceMissingWithEmpty, expandEnvironment).parseStream(in);
    } catch (const std::exception& e) {
        detail::configurationLog().error("Can't read configuration stream: %s", e.what());
    } catch (...) {
        detail::configurationLog().error("Can't read configuration stream");
    }
}

void ConfigurationImpl::dump(bool withSections) const {
    detail::configurationLog().debug("Configuration contains %zu sections", m_Sections.size());
    if (withSections) {
        for (const auto& entry : m_Sections) {
            entry.second->dump();
        }
    }
}

void ConfigurationImpl::print(std::ostream& out, bool omitChainKeys) const {
    for (const auto& entry : m_Sections) {
        entry.second->print(out, omitChainKeys);
    }
}

// Walks from the start of the map on each call, so a loop over all indexes takes quadratic time.
// An index past the end gives an empty name and a null section, which the merging code skips.
std::pair<std::string, ISectionPtr> ConfigurationImpl::sectionAt(std::size_t index) const {
    if (index >= m_Sections.size()) {
        return std::make_pair(std::string(), ISectionPtr());
    }
    auto it = m_Sections.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return *it;
}

}  // namespace config
}  // namespace base
}  // namespace qz
