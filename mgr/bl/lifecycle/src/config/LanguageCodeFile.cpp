// The language-code file of BLConfigurationProviderImpl: the system language that the head
// unit's middleware set last, kept across restarts of the BL.

#include "lifecycle/BLConfigurationProviderImpl.h"

#include "config/Configuration.h"
#include "os/File.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bl {
namespace mgr {
namespace lcm {

namespace {

// Codes of the Lifecycle enumeration LanguageCode ("UNUSED" is the last).
const long LAST_LANGUAGE_CODE = 56;
// Only the number at the start counts; a longer file is read no further.
const std::size_t READ_LIMIT = 64;

}  // namespace

const char* const BLConfigurationProviderImpl::DEFAULT_LANGUAGE_CODE_DIRECTORY =
    "/var/navilog/persistency";
const char* const BLConfigurationProviderImpl::LANGUAGE_CODE_FILE_NAME = "languageCode.txt";

std::string BLConfigurationProviderImpl::languageCodePath() {
    std::string directory = qz::base::config::Configuration::getSection("main")
                                .getValue("LanguageCodeDirectory")
                                .asString(0, DEFAULT_LANGUAGE_CODE_DIRECTORY);
    if (directory.empty()) directory = DEFAULT_LANGUAGE_CODE_DIRECTORY;
    if (directory.back() != '/') directory += '/';
    return directory + LANGUAGE_CODE_FILE_NAME;
}

int32_t BLConfigurationProviderImpl::readLanguageCode() const {
    m_log.debug("BLLifecycleController::readLanguageCode");
    const std::string path = languageCodePath();
    // Never waiting on a FIFO in the file's place; a longer file is read no further.
    std::string content;
    using Outcome = qz::base::os::File::ReadOutcome;
    const qz::base::os::File::ReadResult read = qz::base::os::File::readRegular(
        path, READ_LIMIT, content, qz::base::os::File::Links::FOLLOW, qz::base::os::File::Beyond::CUT);
    if (read.outcome == Outcome::MISSING || read.outcome == Outcome::UNOPENED) {
        m_log.debug("read can't open '%s'", path.c_str());
        return 0;
    }
    if (read.outcome == Outcome::NOT_REGULAR) {
        m_log.warn("'%s' is not a file; the default language is used", path.c_str());
        return 0;
    }
    if (!read.read()) {
        m_log.warn("read of '%s' failed: %s", path.c_str(), std::strerror(read.error));
        return 0;
    }
    if (content.empty()) return 0;

    char* end = nullptr;
    errno = 0;
    const long code = std::strtol(content.c_str(), &end, 10);
    if (end == content.c_str() || errno != 0 || code < 0 || code > LAST_LANGUAGE_CODE) {
        m_log.warn("'%s' holds no language code; the default language is used", path.c_str());
        return 0;
    }
    return static_cast<int32_t>(code);
}

void BLConfigurationProviderImpl::writeLanguageCode(int32_t languageCode) const {
    m_log.debug("BLLifecycleController::writeLanguageCode");
    const std::string path = languageCodePath();
    // Three bytes: up to two digits, a zero byte filling a shorter number, a line feed.
    const std::string digits = std::to_string(languageCode);
    const char content[3] = {digits[0], digits.size() > 1 ? digits[1] : '\0', '\n'};

    // A new file renamed over the old one: a power cut leaves the old or the new code.
    const int error = qz::base::os::File::replaceDurably(path, std::string(content, sizeof(content)), 0644);
    if (error != 0) {
        m_log.debug("write can't open '%s'", path.c_str());
        m_log.debug("'%s': %s", path.c_str(), std::strerror(error));
    }
}

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
