#pragma once

#include <string>

namespace qztest {

// A fresh directory below $TMPDIR (or /tmp) for one test; removed with everything in it when the
// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_Path; }

    // Path of an entry below the directory ("a/b.ini" gives "<dir>/a/b.ini").
    std::string file(const std::string& relative) const;

    // Writes the bytes to the relative path, creating parent directories; returns the full path.
    std::string write(const std::string& relative, const std::string& content) const;

private:
    std::string m_Path;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Directory of the calling test's fixtures ($QZ_TESTDATA, set by the build for each test).
std::string testData(const std::string& relative = std::string());

}  // namespace qztest
