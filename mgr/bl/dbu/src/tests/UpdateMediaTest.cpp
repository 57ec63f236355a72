// Update media as folders: the metadata is read from the update folder only, within its size
// limit, and every package it names must be a file inside that folder.

#include "dbu/UpdateMedia.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = boost::filesystem;
using namespace bl::mgr::dbu;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary) << text;
}

class UpdateMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each % becomes a random hex digit, so tests running at the same time don't share a
        // folder.
        root = fs::path(::testing::TempDir()) / fs::unique_path("media-%%%%%%%%");
        fs::create_directories(root);
    }
    // remove_all deletes a symbolic link itself and doesn't follow it, so the link cases leave
    // nothing behind and touch nothing outside root.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Each case builds its own medium, then checks the result and the exact error text. Comparing the
// text proves that the medium was refused for the intended reason and not by another check.
TEST_F(UpdateMediaTest, MetadataIsAcceptedOnlyWhenEveryPackageLiesInTheUpdateFolder) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool ok;
        const char* reason;
    } cases[] = {
        {"a medium with two packages",
         [](const fs::path& m) {
             write(m / "NaviUpdate/a.pkg", "A");
             write(m / "NaviUpdate/sub/b.pkg", "B");
             write(m / "NaviUpdate/METADATA.JSON",
                   R"({"version": "2026.1", "packages": ["a.pkg", "sub/b.pkg"]})");
         },
         true, ""},
        {"no update folder", [](const fs::path& m) { write(m / "other/x", "x"); }, false,
         "no update folder"},
        {"no metadata", [](const fs::path& m) { write(m / "NaviUpdate/a.pkg", "A"); }, false,
         "no metadata file"},
        {"metadata too large",
         [](const fs::path& m) {
             // One byte over the limit. Blanks alone are no JSON object either, so getting the
             // size message shows that the size is checked before the text is parsed.
             write(m / "NaviUpdate/METADATA.JSON", std::string(MAX_METADATA_BYTES + 1, ' '));
         },
         false, "metadata file too large or unreadable"},
        {"not JSON", [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", "{packages"); },
         false, "metadata is not a JSON object"},
        {"nested past the reader's limit",
         [](const fs::path& m) {
             write(m / "NaviUpdate/METADATA.JSON", std::string(100, '[') + std::string(100, ']'));
         },
         false, "metadata is not a JSON object"},
        {"no packages", [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", "{}"); }, false,
         "metadata lists no packages, or too many"},
        {"a package up and out",
         [](const fs::path& m) {
             // The target really exists, so the refusal comes from where it lies and not from its
             // absence.
             write(m / "secret", "S");
             write(m / "NaviUpdate/METADATA.JSON", R"({"packages": ["../secret"]})");
         },
         false, "a package lies outside the update folder"},
        {"an absolute package",
         [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", R"({"packages": ["/etc/passwd"]})"); },
         false, "a package lies outside the update folder"},
        {"a link leading out",
         [](const fs::path& m) {
             // The name link.pkg looks local; only following the link shows that the file lies
             // outside.
             write(m / "secret", "S");
             write(m / "NaviUpdate/METADATA.JSON", R"({"packages": ["link.pkg"]})");
             fs::create_symlink(m / "secret", m / "NaviUpdate/link.pkg");
         },
         false, "a package lies outside the update folder"},
        {"metadata linked out of the update folder",
         [](const fs::path& m) {
             // The linked text is valid and a.pkg is in place, so the location of the metadata is
             // the only thing left to refuse.
             write(m / "secret", R"({"packages": ["a.pkg"]})");
             write(m / "NaviUpdate/a.pkg", "A");
             fs::create_symlink(m / "secret", m / "NaviUpdate/METADATA.JSON");
         },
         false, "the metadata is no file of the update folder"},
        {"a missing package",
         [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", R"({"packages": ["gone.pkg"]})"); },
         false, "a package is missing"},
        {"a folder as package",
         [](const fs::path& m) {
             // Writing dir/x creates dir itself, which then exists inside the update folder but is
             // not a regular file.
             write(m / "NaviUpdate/dir/x", "x");
             write(m / "NaviUpdate/METADATA.JSON", R"({"packages": ["dir"]})");
         },
         false, "a package is not a file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A numbered folder for each case, so files of one case can't help or spoil the next.
        const fs::path medium = root / std::to_string(n++);
        fs::create_directories(medium);
        c.make(medium);
        PackageMetadata metadata;
        std::string error;
        EXPECT_EQ(readPackageMetadata(medium.string(), metadata, error), c.ok);
        EXPECT_EQ(error, c.reason);
        if (c.ok) {
            EXPECT_EQ(metadata.version, "2026.1");
            // ASSERT and not EXPECT, because the next line reads element 1 and would run past the
            // end of a shorter list.
            ASSERT_EQ(metadata.packages.size(), 2u);
            // Only the file name is compared, so the test leaves open in which form the folder
            // part is returned.
            EXPECT_EQ(fs::path(metadata.packages[1]).filename().string(), "b.pkg");
        }
    }
}

// An accepted path comes back in canonical form; a refused one comes back as an empty string
// together with an error text.
TEST_F(UpdateMediaTest, AMountPathMustBeAnAbsoluteExistingFolder) {
    write(root / "file", "x");
    std::string error;
    // The input ends in "/./", while the expected value has no dot, no trailing separator and no
    // unresolved link.
    EXPECT_EQ(checkedMountPath((root / "." / "").string(), error), fs::canonical(root).string());
    for (const std::string& bad : {std::string("relative/path"), std::string(),
                                   (root / "file").string(), (root / "missing").string()}) {
        // Cleared on each pass, or the message of the previous bad path would satisfy the check
        // below.
        error.clear();
        EXPECT_EQ(checkedMountPath(bad, error), "") << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The metadata text as it stands goes to the update service: an empty file is a text too; a
// missing file is told from one that must not be read.
TEST_F(UpdateMediaTest, TheMetadataTextIsReadWithinTheUpdateFolderAndItsLimit) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool ok;
        bool missing;
        std::string text;
    } cases[] = {
        {"a text", [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", "{\"any\": 1}"); }, true,
         false, "{\"any\": 1}"},
        {"an empty file", [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", ""); }, true, false,
         ""},
        {"no update folder", [](const fs::path&) {}, false, true, ""},
        {"no file", [](const fs::path& m) { fs::create_directories(m / "NaviUpdate"); }, false, true, ""},
        {"a dangling link",
         [](const fs::path& m) {
             // The link exists but its target doesn't. This must count as unreadable, not as
             // missing, so missing is expected to be false.
             fs::create_directories(m / "NaviUpdate");
             fs::create_symlink(m / "gone", m / "NaviUpdate/METADATA.JSON");
         },
         false, false, ""},
        {"a folder", [](const fs::path& m) { fs::create_directories(m / "NaviUpdate/METADATA.JSON"); }, false,
         false, ""},
        {"too large",
         [](const fs::path& m) { write(m / "NaviUpdate/METADATA.JSON", std::string(MAX_METADATA_BYTES + 1, 'x')); },
         false, false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path medium = root / ("t" + std::to_string(n++));
        // The "no update folder" case writes nothing, so the medium has to be created here for it
        // to be an existing but empty folder.
        fs::create_directories(medium);
        c.make(medium);
        // A preset text makes the empty-file case meaningful: it passes only if the function
        // really overwrites it with "".
        std::string text = "unchanged";
        // Starts as the opposite of the expected value, so a function that left the flag untouched
        // would fail in every case.
        bool missing = !c.missing;
        std::string error;
        EXPECT_EQ(readMetadataText(medium.string(), text, missing, error), c.ok);
        EXPECT_EQ(missing, c.missing);
        // The text is compared on success only; what it holds after a failure is left open.
        if (c.ok) EXPECT_EQ(text, c.text);
        else EXPECT_FALSE(error.empty());
    }
}

}  // namespace
