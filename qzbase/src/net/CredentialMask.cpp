#include "CredentialMask.h"

#include "config/SecretSettings.h"

#include <cctype>

namespace qz {
namespace base {
namespace net {

namespace {

const char* const SECRET_HEADERS[] = {"authorization:", "proxy-authorization:"};

bool startsWithIgnoringCase(const std::string& text, std::size_t at, const char* prefix) {
    for (std::size_t k = 0; prefix[k] != '\0'; ++k) {
        if (at + k >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != prefix[k]) return false;
    }
    return true;
}

}  // namespace

std::string maskCredentials(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::size_t lineEnd = end;
        while (lineEnd > start && (text[lineEnd - 1] == '\n' || text[lineEnd - 1] == '\r')) {
            --lineEnd;
        }
        std::size_t value = std::string::npos;
        for (const char* header : SECRET_HEADERS) {
            if (startsWithIgnoringCase(text, start, header)) {
                value = start + std::char_traits<char>::length(header);
                break;
            }
        }
        if (value == std::string::npos) {
            // URLs' users and secret query values, by the configuration's one rule.
            out += config::maskedUrls(text.substr(start, end - start));
        } else {
            // Keep the blanks and the scheme word ("Bearer", "Basic"), hide the rest.
            std::size_t scheme = value;
            while (scheme < lineEnd && text[scheme] == ' ') ++scheme;
            std::size_t schemeEnd = scheme;
            while (schemeEnd < lineEnd && text[schemeEnd] != ' ') ++schemeEnd;
            out.append(text, start, schemeEnd - start);
            if (schemeEnd < lineEnd) {
                out += " ***";
            } else if (schemeEnd > scheme) {
                // A value without a scheme word is the secret itself.
                out.erase(out.size() - (schemeEnd - scheme));
                out += "***";
            }
            out.append(text, lineEnd, end - lineEnd);
        }
        start = end;
    }
    return out;
}

}  // namespace net
}  // namespace base
}  // namespace qz
