/*
 * Gives callers handles on configuration data and one process-wide view over several
 * configurations. Value and Section wrap shared implementation objects and turn a missing one into
 * defaults, so lookups can be chained without null checks. The static Configuration methods work
 * on a registry whose first entry is the default configuration, which takes the loads; external
 * ones follow it. After each load, clear, add or remove, rebuild merges the section names of all
 * of them into a table, and getSection and the iterators read only that table.
 */
#include "config/Configuration.h"

#include "ConfigLog.h"
#include "os/Mutex.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <ostream>

namespace qz {
namespace base {
namespace config {

namespace {

// Guards the filling of every value handle's cached element list.
os::Mutex& valueCacheMutex() {
    static os::Mutex mutex("config value cache");
    return mutex;
}

// The first entry of configurations is the default one, and the order decides who wins when two
// hold a section of the same name. The table is null until the first rebuild.
struct Registry {
    std::vector<IConfigurationPtr> configurations;
    boost::shared_ptr<Configuration::SectionTable> table;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Configuration::getSection returns a reference, so a missing name needs an object that outlives
// the call.
const Section& emptySection() {
    static const Section section;
    return section;
}

// begin and end must come from the same container even before the first rebuild, which is why this
// is one static object and not a temporary.
const Configuration::SectionTable& emptyTable() {
    static const Configuration::SectionTable table;
    return table;
}

// Must run before an external configuration is pushed, or that one would land at the front and be
// taken for the default. Some callers use it only for this effect and ignore the result.
IConfiguration& defaultConfiguration() {
    Registry& r = registry();
    if (r.configurations.empty()) {
        r.configurations.push_back(boost::make_shared<ConfigurationImpl>());
    }
    return *r.configurations.front();
}

}  // namespace

// Value

bool Value::isEmpty() const { return !m_Value || m_Value->isEmpty(); }

// A handle without a value counts as having no elements, and the typed getters below then return
// the caller's default.
std::size_t Value::size() const { return m_Value ? m_Value->size() : 0; }

std::string Value::asString(std::size_t index, const std::string& defaultValue) const {
    return m_Value ? m_Value->get(index, defaultValue) : defaultValue;
}

bool Value::asBool(std::size_t index, bool defaultValue) const {
    return m_Value ? m_Value->asBool(index, defaultValue) : defaultValue;
}

uint16_t Value::asUShort(std::size_t index, uint16_t defaultValue) const {
    return m_Value ? m_Value->asUShort(index, defaultValue) : defaultValue;
}

int16_t Value::asShort(std::size_t index, int16_t defaultValue) const {
    return m_Value ? m_Value->asShort(index, defaultValue) : defaultValue;
}

int32_t Value::asInt(std::size_t index, int32_t defaultValue) const {
    return m_Value ? m_Value->asInt(index, defaultValue) : defaultValue;
}

uint32_t Value::asUInt(std::size_t index, uint32_t defaultValue) const {
    return m_Value ? m_Value->asUInt(index, defaultValue) : defaultValue;
}

uint32_t Value::asHex(std::size_t index, uint32_t defaultValue) const {
    return m_Value ? m_Value->asHex(index, defaultValue) : defaultValue;
}

int64_t Value::asInt64(std::size_t index, int64_t defaultValue) const {
    return m_Value ? m_Value->asInt64(index, defaultValue) : defaultValue;
}

uint64_t Value::asUInt64(std::size_t index, uint64_t defaultValue) const {
    return m_Value ? m_Value->asUInt64(index, defaultValue) : defaultValue;
}

uint64_t Value::asHex64(std::size_t index, uint64_t defaultValue) const {
    return m_Value ? m_Value->asHex64(index, defaultValue) : defaultValue;
}

unsigned long Value::asULong(std::size_t index, unsigned long defaultValue) const {
    return m_Value ? m_Value->asULong(index, defaultValue) : defaultValue;
}

float Value::asFloat(std::size_t index, float defaultValue) const {
    return m_Value ? m_Value->asFloat(index, defaultValue) : defaultValue;
}

double Value::asDouble(std::size_t index, double defaultValue) const {
    return m_Value ? m_Value->asDouble(index, defaultValue) : defaultValue;
}

Color Value::asColor(std::size_t index, const Color& defaultValue) const {
    return m_Value ? m_Value->asColor(index, defaultValue) : defaultValue;
}

std::string Value::toString() const { return m_Value ? m_Value->toString() : std::string(); }

void Value::print(std::ostream& out, const std::string& key) const {
    if (m_Value) {
        m_Value->print(out, key);
    }
}

// The result is a handle of its own, and an empty handle yields another empty one, so a chain such
// as split, at, asInt on a missing key ends in the default of the last call.
Value Value::split(const SplitSpec& spec, std::size_t index) const {
    return m_Value ? Value(m_Value->split(spec, index)) : Value();
}

Value Value::split(const std::string& separator, const std::string& trimChars,
                   std::size_t index) const {
    return m_Value ? Value(m_Value->split(separator, trimChars, index)) : Value();
}

Value Value::at(std::size_t index) const {
    return m_Value ? Value(m_Value->at(index)) : Value();
}

// Copies the elements out of m_Value so that begin and end can hand out plain iterators. The
// element count decides whether the copy is refilled; a refill invalidates iterators taken
// earlier. Without a value the cache is left alone.
void Value::refreshCache() const {
    // The lock comes before the size check because m_Cache is changed inside a const method, and
    // two threads may iterate over the same handle.
    os::Mutex::ScopedLock lock(valueCacheMutex());
    if (!m_Value || m_Cache.size() == m_Value->size()) {
        return;
    }
    static const std::string none;
    m_Cache.clear();
    for (std::size_t i = 0; i < m_Value->size(); ++i) {
        m_Cache.push_back(m_Value->get(i, none));
    }
}

// The iterators point into the cache of this handle, so the handle has to live as long as they are
// used; calling begin on a temporary leaves a dangling iterator.
Value::const_iterator Value::begin() const {
    refreshCache();
    return m_Cache.begin();
}

Value::const_iterator Value::end() const {
    refreshCache();
    return m_Cache.end();
}

// Section

Section::Section() : m_Section(SectionImpl::empty()) {}

// A null pointer is replaced by the shared empty section, so m_Section is set from construction on
// and the methods below use it without a check.
Section::Section(const ISectionPtr& section) : m_Section(section ? section : SectionImpl::empty()) {}

Section::Section(const IConfiguration& configuration, const std::string& name)
    : Section(configuration.getSection(name)) {}

// A key that yields a null value still gives a usable handle, one that answers with defaults.
Value Section::getValue(const std::string& key) const { return Value(m_Section->get(key)); }

bool Section::contains(const std::string& key) const { return m_Section->contains(key); }

bool Section::isEmpty() const { return m_Section->isEmpty(); }

const std::string& Section::getName() const { return m_Section->getName(); }

// Writes through to the shared section object, so other handles on the same section see the
// change.
void Section::set(const std::string& key, const std::string& value, bool overwrite) {
    m_Section->set(key, value, overwrite);
}

void Section::append(const std::string& key, const std::string& value) {
    m_Section->append(key, value);
}

// The set of keys is a snapshot, but the new handles wrap the value objects of the section and not
// copies of their text.
Section::ValueMap Section::getValues() const {
    ValueMap values;
    for (std::size_t i = 0; i < m_Section->size(); ++i) {
        const std::pair<std::string, IValuePtr> entry = m_Section->at(i);
        values.emplace(entry.first, boost::make_shared<Value>(entry.second));
    }
    return values;
}

void Section::dump() const { m_Section->dump(); }

void Section::print(std::ostream& out, bool omitChainKeys) const {
    m_Section->print(out, omitChainKeys);
}

// This and the typed getters below read element 0; the default covers both a missing key and
// whatever the value object itself answers with it.
int32_t Section::getInt(const std::string& key, int32_t defaultValue) const {
    return getValue(key).asInt(0, defaultValue);
}

uint32_t Section::getUInt(const std::string& key, uint32_t defaultValue) const {
    return getValue(key).asUInt(0, defaultValue);
}

int64_t Section::getInt64(const std::string& key, int64_t defaultValue) const {
    return getValue(key).asInt64(0, defaultValue);
}

uint64_t Section::getUInt64(const std::string& key, uint64_t defaultValue) const {
    return getValue(key).asUInt64(0, defaultValue);
}

float Section::getFloat(const std::string& key, float defaultValue) const {
    return getValue(key).asFloat(0, defaultValue);
}

double Section::getDouble(const std::string& key, double defaultValue) const {
    return getValue(key).asDouble(0, defaultValue);
}

bool Section::getBool(const std::string& key, bool defaultValue) const {
    return getValue(key).asBool(0, defaultValue);
}

std::string Section::getString(const std::string& key, const std::string& defaultValue) const {
    return getValue(key).asString(0, defaultValue);
}

Color Section::getColor(const std::string& key, const Color& defaultValue) const {
    return getValue(key).asColor(0, defaultValue);
}

// Configuration

const Section& Configuration::getSection(const std::string& name) {
    const Registry& r = registry();
    // No table means that nothing has been loaded or added yet, which looks to the caller like a
    // missing section.
    if (!r.table) {
        return emptySection();
    }
    const auto found = r.table->find(name);
    // The reference belongs to a handle in the current table. It outlives a rebuild only if that
    // rebuild finds the same section object under the name and keeps the handle.
    return found == r.table->end() ? emptySection() : *found->second;
}

// Asks the configurations themselves and not the table, so a section put straight into an external
// configuration since the last rebuild is found here while getSection does not return it yet.
bool Configuration::hasSection(const std::string& name) {
    defaultConfiguration();
    for (const IConfigurationPtr& configuration : registry().configurations) {
        if (configuration->hasSection(name)) {
            return true;
        }
    }
    return false;
}

bool Configuration::hasSection(const IConfiguration& configuration, const std::string& name) {
    return configuration.hasSection(name);
}

void Configuration::load(const std::string& path, bool binary) {
    defaultConfiguration().load(path, binary);
    // Needed after every change of the default configuration: sections created by the load stay
    // out of getSection and the iterators until the table is built again.
    rebuild();
}

void Configuration::loadString(const std::string& text) {
    defaultConfiguration().loadString(text);
    rebuild();
}

void Configuration::loadStream(std::istream& in, bool replaceMissingWithEmpty,
                               bool expandEnvironment) {
    defaultConfiguration().loadStream(in, replaceMissingWithEmpty, expandEnvironment);
    rebuild();
}

void Configuration::parseCommandLine(int argc, char* argv[], bool replaceMissingWithEmpty,
                                     bool expandEnvironment) {
    defaultConfiguration().parseCommandLine(argc, argv, replaceMissingWithEmpty, expandEnvironment);
    rebuild();
}

// Empties the default configuration only. External ones stay registered, so a section of theirs
// that was hidden by a default section of the same name becomes visible after the rebuild.
void Configuration::clear() {
    defaultConfiguration().clear();
    rebuild();
}

void Configuration::dump() { defaultConfiguration().dump(true); }

void Configuration::print(std::ostream& out, bool omitChainKeys) {
    defaultConfiguration().print(out, omitChainKeys);
}

bool Configuration::addExternal(const IConfigurationPtr& configuration) {
    // Puts the default configuration in first place before the external one is appended.
    defaultConfiguration();
    const detail::LogContext& log = detail::configurationLog();
    if (!configuration) {
        log.warn("external configuration is null, not added");
        return false;
    }
    std::vector<IConfigurationPtr>& configurations = registry().configurations;
    // Compares pointers, not contents: two configurations with equal sections can both be added,
    // the same object only once.
    if (std::find(configurations.begin(), configurations.end(), configuration) !=
        configurations.end()) {
        log.warn("external configuration already added");
        return false;
    }
    log.debug("add external configuration");
    configurations.push_back(configuration);
    rebuild();
    return true;
}

void Configuration::removeExternal(const IConfigurationPtr& configuration) {
    defaultConfiguration();
    const detail::LogContext& log = detail::configurationLog();
    std::vector<IConfigurationPtr>& configurations = registry().configurations;
    // A null pointer is mapped to the end, so it gets the same warning as one that was never
    // added.
    const auto found = configuration
                           ? std::find(configurations.begin(), configurations.end(), configuration)
                           : configurations.end();
    if (found == configurations.end()) {
        log.warn("remove external configuration failed, given ptr not exist");
        return;
    }
    log.debug("remove external configuration");
    configurations.erase(found);
    rebuild();
}

// Uses the same rule as rebuild, first configuration wins: with main and net in the default and
// net and log in an external one, the result holds main and net of the default and log of the
// other. The section objects are shared, not copied, so a set through the merged configuration
// changes the originals too. Sections added to the sources later do not appear in it.
IConfigurationPtr Configuration::createMerged() {
    const boost::shared_ptr<ConfigurationImpl> merged = boost::make_shared<ConfigurationImpl>();
    for (const IConfigurationPtr& configuration : registry().configurations) {
        for (std::size_t i = 0; i < configuration->sectionCount(); ++i) {
            const std::pair<std::string, ISectionPtr> entry = configuration->sectionAt(i);
            if (entry.second && !merged->hasSection(entry.first)) {
                merged->addSection(entry.second);
            }
        }
    }
    return merged;
}

// The iterators belong to the current table. A load, clear, add or remove replaces that table, so
// none of them may run inside a loop over the sections.
Configuration::const_iterator Configuration::begin() {
    const Registry& r = registry();
    return r.table ? r.table->begin() : emptyTable().begin();
}

Configuration::const_iterator Configuration::end() {
    const Registry& r = registry();
    return r.table ? r.table->end() : emptyTable().end();
}

// Builds the new table aside and swaps it in at the end, because the old one is needed until then
// to find handles that can be kept. Sections are fetched by index, so the configurations must not
// change while this runs.
void Configuration::rebuild() {
    Registry& r = registry();
    const boost::shared_ptr<SectionTable> table = boost::make_shared<SectionTable>();
    for (const IConfigurationPtr& configuration : r.configurations) {
        for (std::size_t i = 0; i < configuration->sectionCount(); ++i) {
            const std::pair<std::string, ISectionPtr> entry = configuration->sectionAt(i);
            // The first configuration to offer a name keeps it; later ones with the same name are
            // passed over.
            if (!entry.second || table->find(entry.first) != table->end()) {
                continue;
            }
            // A section that is still the same object keeps its handle, so references taken
            // from the previous table stay good for it.
            boost::shared_ptr<Section> handle;
            if (r.table) {
                const auto previous = r.table->find(entry.first);
                // The test is on identity, not on the name: after a clear and a new load, net is a
                // different object and gets a new handle.
                if (previous != r.table->end() && previous->second->get() == entry.second) {
                    handle = previous->second;
                }
            }
            table->emplace(entry.first, handle ? handle : boost::make_shared<Section>(entry.second));
        }
    }
    // Drops the previous table, and with it the handles that were not carried over, unless someone
    // else still holds them.
    r.table = table;
}

}  // namespace config
}  // namespace base
}  // namespace qz
