#pragma once

// Version tags: every component that carries its own version (the application, the base
// framework library, the logging library) holds one static Tag, which adds the component's
// record to a process-wide list while the program loads. Logging initialisation lists them on
// request, so that a log shows which builds are running.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace version {

class Tag {
public:
    enum Kind : int32_t {
        UNDEFINED = 0,
        CLASS = 1,
        FILE = 2,
        LIBRARY = 3,
        DLL = 4,
        FUNIT = 5,
        MANAGER = 6,
        INTERFACE = 7,
        APPLICATION = 8,
    };

    // One component's version.
    struct Record {
        Record() = default;
        // The description stays empty.
        Record(int32_t kind, const std::string& name, const std::string& revision,
               const std::string& tag);

        int32_t m_Kind = UNDEFINED;
        std::string m_Name;
        std::string m_Description;
        std::string m_Revision;
        std::string m_Tag;
    };

    // Appends a copy of the record to the list.
    explicit Tag(const Record& record);
    // Discards the whole list; tags destroyed after it find none.
    ~Tag();
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;

    static std::size_t count();
    // The record at the index, or an empty record of kind UNDEFINED.
    static const Record& at(std::size_t index);

    // "<date> <time>[ | Revision:<r> Tag:<t>][ | <description>]" with the build date and time of
    // this unit, the same for every tag.
    static std::string shortText(const Record& record);
    // "<KIND>: <name> | <short text>"; a kind outside the enumeration prints as UNKNOWN<n>.
    static std::string longText(const Record& record);
    static std::string kindName(int32_t kind);

    // Build date ("Jun 23 2020") and time ("hh:mm:ss") of this unit.
    static const char* buildDate();
    static const char* buildTime();
};

// Writes the list to the log.
class Version {
public:
    // One DEBUG line "VERSION [i/n] <long text>" per tag; nothing without tags.
    static void list();
};

// Source-control revision and release branch of this build of the base framework.
const char* buildRevision();
const char* buildBranch();

}  // namespace version
}  // namespace base
}  // namespace qz
