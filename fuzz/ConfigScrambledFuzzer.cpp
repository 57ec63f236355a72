// The reader of scrambled configuration files: the byte filters that the loader streams large
// files through, the whole-buffer descrambler of small files, and loading such a file.
//
// Checks beyond "no crash": both readings of the same bytes agree (stream filter and buffer),
// scrambling undoes descrambling, and a scrambled file loads as its plain text does.

#include "FuzzSupport.h"

#include "DecryptionFilters.h"
#include "config/ConfigurationImpl.h"
#include "config/EncryptionFilterBase.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace qz::base::config;

namespace {

const std::string MARKER(reinterpret_cast<const char*>(crypt::SCRAMBLED_FILE_MARKER),
                         crypt::SCRAMBLED_FILE_MARKER_SIZE);

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

template <typename Filter>
std::string filtered(const std::string& bytes) {
    std::istringstream source(bytes);
    Filter filter(crypt::SCRAMBLED_FILE_MARKER, crypt::SCRAMBLED_FILE_MARKER_SIZE);
    detail::FilteringStreamBuf<Filter> buffer(*source.rdbuf(), filter);
    std::istream in(&buffer);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string descrambled(std::string bytes) {
    crypt::EncryptionFilterBase scrambler;
    scrambler.decode(&bytes[0], bytes.size());
    return bytes;
}

std::string printed(const ConfigurationImpl& configuration) {
    std::ostringstream out;
    configuration.print(out, false);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    qzfuzz::enterWorkDirectory("fuzz_config_scrambled");
    ::clearenv();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool marked = bytes.compare(0, MARKER.size(), MARKER) == 0;
    const std::string body = marked ? bytes.substr(MARKER.size()) : std::string();
    const std::string plain = marked ? descrambled(body) : bytes;

    if (filtered<AutoDecryptionFilter>(bytes) != plain) fail("auto filter differs from buffer");
    if (filtered<BinaryDecryptionFilter>(bytes) != (marked ? plain : std::string()))
        fail("binary filter differs from buffer");

    std::string again = plain;
    crypt::EncryptionFilterBase scrambler;
    if (scrambler.encode(&again[0], again.size()) != !again.empty()) fail("encode result");
    if (marked && again != body) fail("encode does not undo decode");
    if (scrambler.decode(&again[0], again.size()) != !again.empty()) fail("decode result");
    if (again != plain) fail("decode does not undo encode");

    // The file as it is, read plain and as a binary chain would; then the text it stands for.
    // Chain keys are left out of the comparison: a file that names itself reads differently
    // from its own text.
    qzfuzz::writeFile("input.cfg", bytes);
    ConfigurationImpl asFile;
    asFile.load("input.cfg", false);
    ConfigurationImpl asBinary;
    asBinary.load("input.cfg", true);
    std::remove("input.cfg");

    if (plain.find("config") == std::string::npos && plain.find("include") == std::string::npos &&
        plain.find("bincfg") == std::string::npos) {
        ConfigurationImpl asText;
        asText.loadString(plain);
        const std::string expected = printed(asText);
        if (printed(asFile) != expected) fail("scrambled file loads unlike its text");
        if (marked && printed(asBinary) != expected) fail("binary load unlike its text");
    }
    return 0;
}
