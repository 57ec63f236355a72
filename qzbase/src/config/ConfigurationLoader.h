#pragma once

// The parser behind every load of a ConfigurationImpl: files (plain or scrambled, chained),
// strings, streams and command lines. One loader per parse; chained files get a loader of
// their own that shares the record of the files being loaded, which stops include loops.

#include "config/ConfigurationImpl.h"

#include <istream>
#include <memory>
#include <set>
#include <string>

namespace qz {
namespace base {
namespace config {

class ConfigurationImpl::Loader {
public:
    enum SubstResult { SUBST_NONE = 0, SUBST_DONE = 1, SUBST_MISSING = 2 };

    // Files nested deeper than this are refused (the outermost file is level 1).
    static constexpr unsigned MAX_CHAIN_DEPTH = 16;
    // Files below this size are read in one piece and parsed from memory.
    static constexpr std::streamoff BUFFERED_READ_LIMIT = 524288;
    // No configuration file is larger: the shipped ones take a few KB, and one of gigabytes
    // (a sparse file costs nothing on disk) would take all of it in memory.
    static constexpr std::size_t MAX_FILE_BYTES = 16 * 1024 * 1024;

    Loader(ConfigurationImpl& target, bool replaceMissingWithEmpty, bool expandEnvironment);

    void parseCommandLine(int argc, char* argv[]);
    void loadFile(const std::string& path, bool binary);
    void parseStream(std::istream& in);
    void parseText(const char* data, std::size_t size);

private:
    struct ChainState {
        std::set<std::string> openFiles;  // canonical paths of the files being loaded
        unsigned depth = 0;
    };

    Loader(const Loader& parent);

    void parseLine(std::string line);
    // shown: the argument as log lines may show it.
    void parseOption(const std::string& argument, const std::string& shown);
    void assign(std::string key, std::string value, bool overwrite, bool unconditional);
    std::string substitute(const std::string& value, SubstResult& status);
    std::string resolveReference(const std::string& name, SubstResult& status);
    void chain(const std::string& path, bool binary);

    // The file's bytes, read whole: parsed from a copy descrambled in place, or through the
    // stream filters.
    bool loadBuffered(const std::string& bytes, bool binary);
    void loadFiltered(const std::string& bytes, bool binary);

    ConfigurationImpl& m_Target;
    bool m_ReplaceMissingWithEmpty;
    bool m_ExpandEnvironment;
    std::string m_FileName;
    int m_Line = 0;
    bool m_FirstLine = true;
    ISectionPtr m_Current;
    std::shared_ptr<ChainState> m_Chain;
};

}  // namespace config
}  // namespace base
}  // namespace qz
