// The language-code file of BLConfigurationProviderImpl: the system language that the head
// unit's middleware set last, kept across restarts of the BL.

#include "lifecycle/BLConfigurationProviderImpl.h"

#include "config/Configuration.h"
#include "os/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Non-blocking: a FIFO in the file's place must not hold the manager's start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_log.debug("read can't open '%s'", path.c_str());
        return 0;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_log.warn("'%s' is not a file; the default language is used", path.c_str());
        return 0;
    }
    char content[READ_LIMIT + 1] = {};
    std::size_t length = 0;
    while (length < READ_LIMIT) {
        const ssize_t got = ::read(fd, content + length, READ_LIMIT - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            m_log.warn("read of '%s' failed: %s", path.c_str(), std::strerror(error));
            return 0;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (length == 0) return 0;

    char* end = nullptr;
    errno = 0;
    const long code = std::strtol(content, &end, 10);
    if (end == content || errno != 0 || code < 0 || code > LAST_LANGUAGE_CODE) {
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
