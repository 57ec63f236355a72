#pragma once

// The in-memory configuration store: ConfigurationImpl holds sections, SectionImpl holds keys,
// ValueImpl holds the list of texts of one key. The loader that fills a store from files,
// strings, streams and the command line is ConfigurationImpl::Loader (private to the library).

#include "config/IConfiguration.h"
#include "strings/CaseInsensitiveComparer.h"

#include <map>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {

class ValueImpl : public IValue {
public:
    ValueImpl() = default;
    explicit ValueImpl(const std::string& element) : m_Elements(1, element) {}
    explicit ValueImpl(std::vector<std::string> elements) : m_Elements(std::move(elements)) {}

    void add(const std::string& element) { m_Elements.push_back(element); }
    const std::vector<std::string>& elements() const { return m_Elements; }

    IValuePtr at(std::size_t index) const override;
    const std::string& get(std::size_t index, const std::string& defaultValue) const override;
    const std::string& first() const override;

    bool asBool(std::size_t index, bool defaultValue) const override;
    uint16_t asUShort(std::size_t index, uint16_t defaultValue) const override;
    int16_t asShort(std::size_t index, int16_t defaultValue) const override;
    int32_t asInt(std::size_t index, int32_t defaultValue) const override;
    uint32_t asUInt(std::size_t index, uint32_t defaultValue) const override;
    uint32_t asHex(std::size_t index, uint32_t defaultValue) const override;
    int64_t asInt64(std::size_t index, int64_t defaultValue) const override;
    uint64_t asUInt64(std::size_t index, uint64_t defaultValue) const override;
    uint64_t asHex64(std::size_t index, uint64_t defaultValue) const override;
    unsigned long asULong(std::size_t index, unsigned long defaultValue) const override;
    float asFloat(std::size_t index, float defaultValue) const override;
    double asDouble(std::size_t index, double defaultValue) const override;
    Color asColor(std::size_t index, const Color& defaultValue) const override;

    IValuePtr split(const std::string& separator, const std::string& trimChars,
                    std::size_t index) const override;
    IValuePtr split(const SplitSpec& spec, std::size_t index) const override;

    bool isEmpty() const override { return m_Elements.empty(); }
    std::size_t size() const override { return m_Elements.size(); }
    std::string toString() const override;
    void print(std::ostream& out, const std::string& key) const override;

    // The value handed out for keys that do not exist; it never gets an element.
    static const IValuePtr& empty();

private:
    std::vector<std::string> m_Elements;
};

class SectionImpl : public ISection {
public:
    explicit SectionImpl(const std::string& name) : m_Name(name) {}

    void set(const std::string& key, const std::string& value, bool overwrite) override;
    void append(const std::string& key, const std::string& value) override;
    IValuePtr get(const std::string& key) const override;
    bool contains(const std::string& key) const override;
    bool isEmpty() const override { return m_Values.empty(); }
    const std::string& getName() const override { return m_Name; }
    void dump() const override;
    void print(std::ostream& out, bool omitChainKeys) const override;
    std::size_t size() const override { return m_Values.size(); }
    std::pair<std::string, IValuePtr> at(std::size_t index) const override;

    // The section handed out for names that do not exist: empty name, no key.
    static const ISectionPtr& empty();

private:
    std::string m_Name;
    std::map<std::string, IValuePtr, strings::CaseInsensitiveComparer> m_Values;
};

class ConfigurationImpl : public IConfiguration {
public:
    class Loader;

    ConfigurationImpl() = default;
    virtual ~ConfigurationImpl() = default;
    ConfigurationImpl(const ConfigurationImpl&) = delete;
    ConfigurationImpl& operator=(const ConfigurationImpl&) = delete;

    void clear() override;
    const ISectionPtr& getSection(const std::string& name) const override;
    bool hasSection(const std::string& name) const override;
    void parseCommandLine(int argc, char* argv[], bool replaceMissingWithEmpty = true,
                          bool expandEnvironment = true) override;
    void load(const std::string& path, bool binary = false) override;
    void loadString(const std::string& text) override;
    void loadStream(std::istream& in, bool replaceMissingWithEmpty = true,
                    bool expandEnvironment = true) override;
    void dump(bool withSections) const override;
    void print(std::ostream& out, bool omitChainKeys) const override;
    std::size_t sectionCount() const override { return m_Sections.size(); }
    std::pair<std::string, ISectionPtr> sectionAt(std::size_t index) const override;

    // Plain pointer to the section, or to the shared empty section.
    ISection* getSectionPtr(const std::string& name) const;
    // The section of that name, created empty when missing (the only lookup that creates).
    const ISectionPtr& getOrCreateSection(const std::string& name);
    // Shares an existing section object under its name (used to build merged snapshots).
    void addSection(const ISectionPtr& section);

private:
    std::map<std::string, ISectionPtr, strings::CaseInsensitiveComparer> m_Sections;
};

// "config", "bincfg" and "include" of section "main" load further files (matched exactly).
bool isChainKey(const std::string& key);
// "bincfg" loads scrambled files only.
bool isBinaryChainKey(const std::string& key);

}  // namespace config
}  // namespace base
}  // namespace qz
