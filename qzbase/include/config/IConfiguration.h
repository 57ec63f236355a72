#pragma once

// The interfaces of the configuration store: a configuration holds sections, a section holds
// keys, and every key holds a value that is a list of texts. Readers normally go through the
// handles of config/Configuration.h; these interfaces are what a component that takes a
// configuration object of its own (ConfigurationImpl or a merged snapshot) works with.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace qz {
namespace base {
namespace config {

class IValue;
class ISection;
class IConfiguration;

typedef boost::shared_ptr<IValue> IValuePtr;
typedef boost::shared_ptr<ISection> ISectionPtr;
typedef boost::shared_ptr<IConfiguration> IConfigurationPtr;

// A colour read from configuration text such as "255 128 0" or "255 128 0 64".
struct Color {
    uint8_t m_Red = 0;
    uint8_t m_Green = 0;
    uint8_t m_Blue = 0;
    uint8_t m_Alpha = 255;

    Color() = default;
    Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : m_Red(red), m_Green(green), m_Blue(blue), m_Alpha(alpha) {}

    bool operator==(const Color& other) const {
        return m_Red == other.m_Red && m_Green == other.m_Green && m_Blue == other.m_Blue &&
               m_Alpha == other.m_Alpha;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }
};

// How to cut one element of a value into pieces: the separator (matched as a whole), the
// characters trimmed from both ends of every piece, and whether empty pieces are dropped.
class SplitSpec {
public:
    explicit SplitSpec(const std::string& separator, bool skipEmpty = false)
        : m_Separator(separator), m_SkipEmpty(skipEmpty) {}
    SplitSpec(const std::string& separator, const std::string& trimChars, bool skipEmpty = false)
        : m_Separator(separator), m_TrimChars(trimChars), m_SkipEmpty(skipEmpty) {}
    // Without this, a literal trim text would convert to the bool of the first form.
    SplitSpec(const std::string& separator, const char* trimChars, bool skipEmpty = false)
        : m_Separator(separator), m_TrimChars(trimChars ? trimChars : ""), m_SkipEmpty(skipEmpty) {}

    const std::string& getSeparator() const { return m_Separator; }
    const std::string& getTrimChars() const { return m_TrimChars; }
    bool getSkipEmpty() const { return m_SkipEmpty; }

private:
    std::string m_Separator;
    std::string m_TrimChars;
    bool m_SkipEmpty;
};

// The values of one key. Element-addressed reads take the element index first and a default
// last; the default comes back for an index out of range and for text that does not convert.
class IValue {
public:
    virtual ~IValue() = default;

    virtual IValuePtr at(std::size_t index) const = 0;
    virtual const std::string& get(std::size_t index, const std::string& defaultValue) const = 0;
    virtual const std::string& first() const = 0;

    virtual bool asBool(std::size_t index, bool defaultValue) const = 0;
    virtual uint16_t asUShort(std::size_t index, uint16_t defaultValue) const = 0;
    virtual int16_t asShort(std::size_t index, int16_t defaultValue) const = 0;
    virtual int32_t asInt(std::size_t index, int32_t defaultValue) const = 0;
    virtual uint32_t asUInt(std::size_t index, uint32_t defaultValue) const = 0;
    virtual uint32_t asHex(std::size_t index, uint32_t defaultValue) const = 0;
    virtual int64_t asInt64(std::size_t index, int64_t defaultValue) const = 0;
    virtual uint64_t asUInt64(std::size_t index, uint64_t defaultValue) const = 0;
    virtual uint64_t asHex64(std::size_t index, uint64_t defaultValue) const = 0;
    virtual unsigned long asULong(std::size_t index, unsigned long defaultValue) const = 0;
    virtual float asFloat(std::size_t index, float defaultValue) const = 0;
    virtual double asDouble(std::size_t index, double defaultValue) const = 0;
    virtual Color asColor(std::size_t index, const Color& defaultValue) const = 0;

    virtual IValuePtr split(const std::string& separator, const std::string& trimChars,
                            std::size_t index) const = 0;
    virtual IValuePtr split(const SplitSpec& spec, std::size_t index) const = 0;

    virtual bool isEmpty() const = 0;
    virtual std::size_t size() const = 0;
    // {"a","b"} for the elements a and b, {} when empty.
    virtual std::string toString() const = 0;
    // "key=first" and then "key+=next" for every further element, one line each.
    virtual void print(std::ostream& out, const std::string& key) const = 0;
};

// One section: keys compared case-insensitively, listed in case-insensitive order.
class ISection {
public:
    virtual ~ISection() = default;

    virtual void set(const std::string& key, const std::string& value, bool overwrite) = 0;
    virtual void append(const std::string& key, const std::string& value) = 0;
    // The key's value, or a shared empty value (no element) for a missing key.
    virtual IValuePtr get(const std::string& key) const = 0;
    virtual bool contains(const std::string& key) const = 0;
    virtual bool isEmpty() const = 0;
    virtual const std::string& getName() const = 0;
    virtual void dump() const = 0;
    virtual void print(std::ostream& out, bool omitChainKeys) const = 0;
    virtual std::size_t size() const = 0;
    // (key, value) in key order; an empty key and no value when out of range.
    virtual std::pair<std::string, IValuePtr> at(std::size_t index) const = 0;
};

// A whole configuration. Loading never returns a result: failures go to the log only.
// Objects are owned through IConfigurationPtr and destroyed as their concrete type.
class IConfiguration {
public:
    virtual void clear() = 0;
    // The section's pointer, or the shared empty section's for a name that does not exist.
    virtual const ISectionPtr& getSection(const std::string& name) const = 0;
    virtual bool hasSection(const std::string& name) const = 0;
    // Applies argv[1] .. argv[argc-1] as options; argv[0] (the program) is skipped.
    virtual void parseCommandLine(int argc, char* argv[], bool replaceMissingWithEmpty = true,
                                  bool expandEnvironment = true) = 0;
    virtual void load(const std::string& path, bool binary = false) = 0;
    virtual void loadString(const std::string& text) = 0;
    virtual void loadStream(std::istream& in, bool replaceMissingWithEmpty = true,
                            bool expandEnvironment = true) = 0;
    virtual void dump(bool withSections) const = 0;
    virtual void print(std::ostream& out, bool omitChainKeys) const = 0;
    virtual std::size_t sectionCount() const = 0;
    // (name, section) in name order; an empty name and no section when out of range.
    virtual std::pair<std::string, ISectionPtr> sectionAt(std::size_t index) const = 0;

protected:
    ~IConfiguration() = default;
};

}  // namespace config
}  // namespace base
}  // namespace qz
