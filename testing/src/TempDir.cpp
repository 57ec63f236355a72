#include "qztest/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace qztest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qztest-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + templ);
    }
    m_Path = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_Path, ec);
}

std::string TempDir::file(const std::string& relative) const
{
    return m_Path + "/" + relative;
}

std::string TempDir::write(const std::string& relative, const std::string& content) const
{
    const std::string full = file(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The testdata/ folder beside the sources of the running executable: a test executable lies in
// the build folder that mirrors the source folder it was declared in. Empty when it lies
// elsewhere.
static std::string besideTheSources()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    const fs::path relative = exe.parent_path().lexically_relative(QZ_BUILD_ROOT);
    if (relative.empty() || *relative.begin() == "..") return std::string();
    const fs::path folder = fs::path(QZ_SOURCE_ROOT) / relative / "testdata";
    return fs::is_directory(folder, error) ? folder.string() : std::string();
}

std::string testData(const std::string& relative)
{
    // $QZ_TESTDATA as CTest sets it; then beside the sources, so that the executable run by
    // itself from any folder finds its fixtures; then below the working folder.
    const char* dir = std::getenv("QZ_TESTDATA");
    std::string base = dir ? dir : besideTheSources();
    if (base.empty()) base = "testdata";
    return relative.empty() ? base : base + "/" + relative;
}

}  // namespace qztest
