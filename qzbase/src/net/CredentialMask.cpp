#include "CredentialMask.h"

#include "config/SecretSettings.h"

#include <cctype>
#include <cstring>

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

// The values of secret query parameters ("?app_code=...&token=..."), by the configuration's
// one rule for secrets: a request line carries settings such as app codes.
std::string maskQuery(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        out += c;
        ++at;
        if (c != '?' && c != '&') continue;
        const std::size_t name = at;
        while (at < line.size() && std::strchr("=&# \r\n", line[at]) == nullptr) ++at;
        out.append(line, name, at - name);
        if (at >= line.size() || line[at] != '=') continue;
        out += '=';
        const std::size_t value = ++at;
        while (at < line.size() && std::strchr("&# \r\n", line[at]) == nullptr) ++at;
        if (config::isSecretKey(line.substr(name, value - 1 - name)) && at > value) {
            out += config::MASKED_VALUE;
        } else {
            out.append(line, value, at - value);
        }
    }
    return out;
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
            out += maskQuery(config::maskedUrls(text.substr(start, end - start)));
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
