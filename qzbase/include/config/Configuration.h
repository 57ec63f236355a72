#pragma once

// The front end through which the whole system reads its settings. Configuration keeps the
// process-wide registry (entry 0 is the default configuration that the command line and the
// configuration files fill; further entries are external configurations) and a merged table
// of their sections. Section and Value are cheap handles; reading never fails: a missing
// section or key is empty and every typed read returns its default.
//
// Loading and registering happen on the starting thread before other threads read settings;
// after that, reads from any thread are safe as long as nothing loads any more.

#include "config/ConfigurationImpl.h"
#include "config/IConfiguration.h"

#include <map>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {

// Handle of the values of one key. A default-constructed handle has no value: it is empty and
// every read gives its default. Copies share the value.
class Value {
public:
    typedef std::vector<std::string>::const_iterator const_iterator;

    Value() = default;
    explicit Value(const IValuePtr& value) : m_Value(value) {}

    bool isEmpty() const;
    std::size_t size() const;

    std::string asString(std::size_t index, const std::string& defaultValue) const;
    bool asBool(std::size_t index, bool defaultValue) const;
    uint16_t asUShort(std::size_t index, uint16_t defaultValue) const;
    int16_t asShort(std::size_t index, int16_t defaultValue) const;
    int32_t asInt(std::size_t index, int32_t defaultValue) const;
    uint32_t asUInt(std::size_t index, uint32_t defaultValue) const;
    uint32_t asHex(std::size_t index, uint32_t defaultValue) const;
    int64_t asInt64(std::size_t index, int64_t defaultValue) const;
    uint64_t asUInt64(std::size_t index, uint64_t defaultValue) const;
    uint64_t asHex64(std::size_t index, uint64_t defaultValue) const;
    unsigned long asULong(std::size_t index, unsigned long defaultValue) const;
    float asFloat(std::size_t index, float defaultValue) const;
    double asDouble(std::size_t index, double defaultValue) const;
    Color asColor(std::size_t index, const Color& defaultValue) const;

    std::string toString() const;
    void print(std::ostream& out, const std::string& key) const;

    Value split(const SplitSpec& spec, std::size_t index) const;
    Value split(const std::string& separator, const std::string& trimChars,
                std::size_t index) const;
    Value at(std::size_t index) const;

    // Iteration over the elements. The list is cached in the handle and refreshed when the
    // number of elements changed since it was filled.
    const_iterator begin() const;
    const_iterator end() const;

    const IValuePtr& get() const { return m_Value; }

private:
    void refreshCache() const;

    IValuePtr m_Value;
    mutable std::vector<std::string> m_Cache;
};

// Handle of one section. Copies share the section; a handle stays usable after the merged
// table it came from was replaced.
class Section {
public:
    typedef std::map<std::string, boost::shared_ptr<Value>, strings::CaseInsensitiveComparer> ValueMap;

    // The shared empty section.
    Section();
    explicit Section(const ISectionPtr& section);
    // That configuration's section of the name, or the shared empty section.
    Section(const IConfiguration& configuration, const std::string& name);

    Value getValue(const std::string& key) const;
    bool contains(const std::string& key) const;
    bool isEmpty() const;
    const std::string& getName() const;
    void set(const std::string& key, const std::string& value, bool overwrite);
    void append(const std::string& key, const std::string& value);
    ValueMap getValues() const;
    void dump() const;
    void print(std::ostream& out, bool omitChainKeys) const;

    int32_t getInt(const std::string& key, int32_t defaultValue) const;
    uint32_t getUInt(const std::string& key, uint32_t defaultValue) const;
    int64_t getInt64(const std::string& key, int64_t defaultValue) const;
    uint64_t getUInt64(const std::string& key, uint64_t defaultValue) const;
    float getFloat(const std::string& key, float defaultValue) const;
    double getDouble(const std::string& key, double defaultValue) const;
    bool getBool(const std::string& key, bool defaultValue) const;
    std::string getString(const std::string& key, const std::string& defaultValue) const;
    Color getColor(const std::string& key, const Color& defaultValue) const;

    const ISectionPtr& get() const { return m_Section; }

private:
    ISectionPtr m_Section;
};

// The process-wide registry and merged section table (static operations only).
class Configuration {
public:
    typedef std::map<std::string, boost::shared_ptr<Section>, strings::CaseInsensitiveComparer> SectionTable;
    typedef SectionTable::const_iterator const_iterator;

    Configuration() = delete;

    // The merged section of that name; the static empty section when there is none. The
    // reference is valid until the table is next rebuilt: keep a copy to hold on to it.
    static const Section& getSection(const std::string& name);
    static bool hasSection(const std::string& name);
    static bool hasSection(const IConfiguration& configuration, const std::string& name);

    static void load(const std::string& path, bool binary = false);
    static void loadString(const std::string& text);
    static void loadStream(std::istream& in, bool replaceMissingWithEmpty = true,
                           bool expandEnvironment = true);
    static void parseCommandLine(int argc, char* argv[], bool replaceMissingWithEmpty = true,
                                 bool expandEnvironment = true);
    static void clear();
    static void dump();
    static void print(std::ostream& out, bool omitChainKeys);

    // False (and a warning) when the object is registered already.
    static bool addExternal(const IConfigurationPtr& configuration);
    static void removeExternal(const IConfigurationPtr& configuration);
    // A snapshot: for every section name, the section of the first registered configuration
    // that has it (shared, not copied).
    static IConfigurationPtr createMerged();

    static const_iterator begin();
    static const_iterator end();

    // Rebuilds the merged table from the registry; every front-end change runs it.
    static void rebuild();
};

}  // namespace config
}  // namespace base
}  // namespace qz
