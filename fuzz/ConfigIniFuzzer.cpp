// The INI configuration parser with placeholders and chained files. An input holds up to four
// files, separated by lines "--8<--"; the first is loaded and may chain the others by their
// names a.ini .. d.ini. Chaining stays inside the work directory: in an input with a '/' (which
// placeholders could turn into any path, and a chain to /dev/zero is no parser fault) the chain
// keys are changed to names that do not chain.
//
// Checks beyond "no crash": the same text gives the same configuration whether it is parsed
// from memory or from a stream (large files take the stream path).

#include "FuzzSupport.h"

#include "config/ConfigurationImpl.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using qz::base::config::Color;
using qz::base::config::ConfigurationImpl;
using qz::base::config::IValuePtr;
using qz::base::config::SplitSpec;

namespace {

const char* const FILE_NAMES[] = {"a.ini", "b.ini", "c.ini", "d.ini"};

std::string printed(const ConfigurationImpl& configuration, bool omitChainKeys) {
    std::ostringstream out;
    configuration.print(out, omitChainKeys);
    return out.str();
}

void readValue(const IValuePtr& value) {
    if (!value) return;
    const std::size_t count = value->size();
    for (std::size_t i = 0; i <= count && i < 4; ++i) {
        value->get(i, "d");
        value->asBool(i, true);
        value->asUShort(i, 1);
        value->asShort(i, -1);
        value->asInt(i, -1);
        value->asUInt(i, 1);
        value->asHex(i, 1);
        value->asInt64(i, -1);
        value->asUInt64(i, 1);
        value->asHex64(i, 1);
        value->asULong(i, 1);
        value->asFloat(i, 1.5f);
        value->asDouble(i, 1.5);
        value->asColor(i, Color(1, 2, 3));
        const IValuePtr parts = value->split(",", " \t", i);
        if (parts) {
            parts->toString();
            parts->asInt(0, 0);
        }
        const IValuePtr pieces = value->split(SplitSpec("=", "", true), i);
        if (pieces) pieces->get(1, "");
        value->at(i);
    }
    value->first();
    value->toString();
}

void readAll(const ConfigurationImpl& configuration) {
    for (std::size_t s = 0; s <= configuration.sectionCount(); ++s) {
        const auto section = configuration.sectionAt(s);
        if (!section.second) continue;
        configuration.hasSection(section.first);
        for (std::size_t k = 0; k <= section.second->size(); ++k) {
            const auto entry = section.second->at(k);
            readValue(entry.second);
            section.second->contains(entry.first);
        }
        readValue(section.second->get("missing"));
    }
    printed(configuration, true);
    printed(configuration, false);
}

// Chain keys are matched exactly, and keys take no placeholders: a capital letter disarms them.
void disarmChainKeys(std::string& text) {
    for (const char* key : {"config", "include", "bincfg"}) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
            text[at] = static_cast<char>(text[at] - 'a' + 'A');
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    qzfuzz::enterWorkDirectory("fuzz_config_ini");
    // Environment placeholders see only these variables, none of which holds a path.
    ::clearenv();
    ::setenv("FUZZ_NAME", "b.ini", 1);
    ::setenv("FUZZ_EMPTY", "", 1);
    ::setenv("FUZZ_WORDS", "one, two = three", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('/') != std::string::npos) disarmChainKeys(text);
    qzfuzz::Input input(reinterpret_cast<const uint8_t*>(text.data()), text.size());

    std::vector<std::string> files;
    while (input.left() > 0 && files.size() < 4) files.push_back(input.until("\n--8<--\n"));
    files.resize(4);
    for (std::size_t i = 0; i < files.size(); ++i) qzfuzz::writeFile(FILE_NAMES[i], files[i]);

    {
        ConfigurationImpl configuration;
        configuration.load(FILE_NAMES[0], false);
        readAll(configuration);
    }
    {
        ConfigurationImpl configuration;
        configuration.load(FILE_NAMES[0], true);
        readAll(configuration);
    }

    ConfigurationImpl fromText;
    fromText.loadString(files[0]);
    ConfigurationImpl fromStream;
    std::istringstream in(files[0]);
    fromStream.loadStream(in);
    if (printed(fromText, false) != printed(fromStream, false)) {
        std::fprintf(stderr, "text and stream parse differ:\n%s\n---\n%s\n",
                     printed(fromText, false).c_str(), printed(fromStream, false).c_str());
        std::abort();
    }
    readAll(fromText);

    {
        ConfigurationImpl literal;
        std::istringstream again(files[0]);
        literal.loadStream(again, false, false);
        readAll(literal);
    }

    // Each line of the first file as one command-line argument.
    std::vector<std::string> arguments{"program"};
    std::istringstream lines(files[0]);
    for (std::string line; std::getline(lines, line) && arguments.size() < 64;)
        arguments.push_back(line);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    ConfigurationImpl commandLine;
    commandLine.parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    readAll(commandLine);

    for (const char* name : FILE_NAMES) std::remove(name);
    return 0;
}
