#include "os/Path.h"

#include "os/Environment.h"
#include "strings/StringUtils.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace qz {
namespace base {
namespace os {

namespace {

std::mutex g_ReaderMutex;
Path::ConfigurationReader g_TempDirectoryReader;

std::string withoutTrailingSlash(const std::string& text) {
    return !text.empty() && text.back() == '/' ? text.substr(0, text.size() - 1) : text;
}

std::string withoutLeadingSlash(const std::string& text) {
    return !text.empty() && text.front() == '/' ? text.substr(1) : text;
}

std::uint32_t rotateLeft7(std::uint32_t value) { return (value << 7) | (value >> 25); }

std::uint32_t low32(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

int g_SeedStaticA;
int g_SeedStaticB;

// Seeds rand() once at load time for makeUnique.
const bool g_Seeded = [] {
    std::srand(Path::randomSeed(&g_Seeded, static_cast<std::uint32_t>(getpid())));
    return true;
}();

}  // namespace

bool Path::isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Path::combine(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    // Always a separator: a name such as ".x" inside a directory must stay inside it.
    return withoutTrailingSlash(a) + "/" + withoutLeadingSlash(b);
}

std::string Path::append(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    const std::string left = withoutTrailingSlash(first);
    if (second.empty()) return left.empty() ? first : left;
    return left + "/" + withoutLeadingSlash(second);
}

void Path::appendPart(std::string& path, const std::string& part) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += withoutLeadingSlash(part);
}

void Path::appendParts(std::string& path, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) appendPart(path, part);
}

std::string Path::join(const std::vector<std::string>& parts) {
    if (parts.empty()) return std::string();
    std::string path = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) appendPart(path, parts[i]);
    return path;
}

void Path::toForwardSlashes(std::string& path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
}

std::string Path::withForwardSlashes(const std::string& path) {
    std::string copy = path;
    toForwardSlashes(copy);
    return copy;
}

void Path::split(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    if (path.empty()) return;
    strings::split(path, "/", parts, true, nullptr);
    if (isAbsolute(path)) parts.insert(parts.begin(), "/");
}

std::string Path::tempDirectory() {
    ConfigurationReader reader;
    {
        std::lock_guard<std::mutex> lock(g_ReaderMutex);
        reader = g_TempDirectoryReader;
    }
    if (reader) {
        try {
            std::string configured = reader();
            if (!configured.empty()) return configured;
        } catch (...) {
            // An unreadable configuration counts as an empty key.
        }
    }
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        const char* value = Environment::get(name);
        if (*value != '\0') return value;
    }
    return "/tmp";
}

void Path::setTempDirectoryReader(ConfigurationReader reader) {
    std::lock_guard<std::mutex> lock(g_ReaderMutex);
    g_TempDirectoryReader = std::move(reader);
}

std::string Path::makeUnique(const std::string& pattern) {
    static const char kDigits[] = "0123456789abcdef";
    std::string name = pattern;
    for (char& c : name) {
        if (c == '%') c = kDigits[std::rand() & 0xf];
    }
    return name;
}

std::uint32_t Path::randomSeed(const void* address, std::uint32_t value) {
    std::uint32_t seed = static_cast<std::uint32_t>(std::time(nullptr)) ^ value;
    void* block = std::malloc(16);
    seed = rotateLeft7(seed) ^ low32(block);
    std::free(block);
    int onStack = 0;
    seed = rotateLeft7(seed) ^ low32(&onStack);
    seed = rotateLeft7(seed) ^ low32(&g_SeedStaticA);
    seed = rotateLeft7(seed) ^ low32(&g_SeedStaticB);
    seed = rotateLeft7(seed) ^ low32(address);
    return seed ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&Path::randomSeed));
}

}  // namespace os
}  // namespace base
}  // namespace qz
