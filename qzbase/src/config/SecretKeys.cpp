#include "config/SecretSettings.h"

#include "strings/StringUtils.h"

#include <cctype>
#include <cstring>
#include <set>

namespace qz {
namespace base {
namespace config {

const char* const MASKED_VALUE = "***";

namespace {

const char* const SECRET_WORDS[] = {
    "password", "passwd",   "secret",   "token",     "credential", "appcode",
    "app_code", "appid",    "app_id",   "apikey",    "api_key",    "username",
    "user_name", "proxy_name", "proxy_user", "private_key",
};

// Secret keys whose names carry none of the words; "p" is the short password option of many
// programs ("-p X").
const char* const SECRET_KEYS[] = {"dbupdate_incremental_key", "p"};

// The key of an argument's "[-]*[section.]key[+]*[?]" part, blanks trimmed.
std::string keyOf(std::string name) {
    name.erase(0, name.find_first_not_of('-'));
    while (!name.empty() && (name.back() == '+' || name.back() == '?' || name.back() == ' ' ||
                             name.back() == '\t')) {
        name.pop_back();
    }
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(0, dot + 1);
    strings::trim(name, " \t");
    return name;
}

// The "[-]*[section.]key" part of an argument's name, which tells the elements of one list.
std::string listOf(std::string name) {
    name.erase(0, name.find_first_not_of('-'));
    while (!name.empty() && (name.back() == '+' || name.back() == '?')) name.pop_back();
    return strings::toLower(name);
}

// An option whose value follows it as the next element ("--proxy-password", "-token").
bool namesSecretApart(const std::string& element) {
    return element.compare(0, 1, "-") == 0 && element.find('=') == std::string::npos &&
           isSecretKey(keyOf(element));
}

}  // namespace

namespace {

const char BLANKS[] = " \t\r\n";
// What stands before a user name in a text: the "=" of an option, quotes, brackets, separators.
const char USER_STARTS[] = "=\"',;()<>[]{}/@";

bool isBlank(char c) { return std::strchr(BLANKS, c) != nullptr && c != '\0'; }

bool isHostStart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '[';
}

bool equalsIgnoringCase(const std::string& text, std::size_t at, const char* word) {
    for (std::size_t k = 0; word[k] != '\0'; ++k) {
        if (at + k >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + k])) != word[k]) {
            return false;
        }
    }
    return true;
}

// Where the user information of the URL whose authority starts at `authority` ends (its last
// "@"), npos when it has none. The password may hold a "/" (not a port's digits before it):
// "scheme://user:pa/ss@host" has user information, "scheme://host:8080/@x" has none.
std::string::size_type userInfoEnd(const std::string& text, std::string::size_type authority) {
    const std::string::size_type end = text.find_first_of("?# \t\r\n", authority);
    const std::string::size_type first = text.find('@', authority);
    if (first == std::string::npos || (end != std::string::npos && first > end)) {
        return std::string::npos;
    }
    const std::string::size_type slash = text.find('/', authority);
    if (slash < first) {
        const std::string::size_type colon = text.find(':', authority);
        if (colon > slash) return std::string::npos;
        const std::string port = text.substr(colon + 1, slash - colon - 1);
        if (port.find_first_not_of("0123456789") == std::string::npos) return std::string::npos;
    }
    // A password holding "@": the last one before the host's path.
    const std::string::size_type path = text.find_first_of("/?# \t\r\n", first);
    return text.rfind('@', path == std::string::npos ? std::string::npos : path - 1);
}

// "scheme://user:password@host" becomes "scheme://***@host".
std::string maskedUserOfUrls(const std::string& text) {
    std::string out;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type scheme = text.find("://", from);
        if (scheme == std::string::npos) break;
        const std::string::size_type authority = scheme + 3;
        out.append(text, from, authority - from);
        from = authority;
        const std::string::size_type at = userInfoEnd(text, authority);
        if (at != std::string::npos) {
            out += MASKED_VALUE;
            from = at;
        }
    }
    return out.append(text, from, std::string::npos);
}

// "user:password@host" without a scheme (a proxy option's value) becomes "***@host", whatever
// the password holds but blanks ("=", ";", quotes, "/", "@"): within a word, from the user name
// (after the "=" of an option, a quote or a bracket before it) to the last "@" before a host.
std::string maskedUserWithoutScheme(const std::string& text) {
    std::string out;
    std::string::size_type from = 0;
    while (from < text.size()) {
        std::string::size_type start = from;
        while (start < text.size() && isBlank(text[start])) ++start;
        std::string::size_type end = start;
        while (end < text.size() && !isBlank(text[end])) ++end;
        out.append(text, from, start - from);
        const std::string word = text.substr(start, end - start);
        from = end;
        std::string::size_type at = word.size();
        do {
            at = at == 0 ? std::string::npos : word.rfind('@', at - 1);
        } while (at != std::string::npos && (at + 1 >= word.size() || !isHostStart(word[at + 1])));
        const std::string::size_type colon = word.find(':');
        if (word.find("://") != std::string::npos || at == std::string::npos || colon > at) {
            out += word;
            continue;
        }
        const std::string::size_type user = word.find_last_of(USER_STARTS, colon);
        const std::string::size_type masked = user == std::string::npos ? 0 : user + 1;
        out.append(word, 0, masked);
        out += MASKED_VALUE;
        out.append(word, at, std::string::npos);
    }
    return out;
}

// Whether a query parameter's name is that of a secret ("access_token", "token", "key",
// "password", ...).
bool isSecretParameter(const std::string& name) {
    return isSecretKey(name) || strings::toLower(name) == "key";
}

// The value of a secret parameter of a query, a fragment or a path ("?token=...",
// "&password=...", "#access_token=...", ";token=...") becomes MASKED_VALUE; an empty one stays
// empty.
std::string maskedSecretParameters(const std::string& text) {
    static const char STARTS[] = "?&#;";
    static const char NAME_ENDS[] = "=&#; \t\r\n\"'";
    static const char VALUE_ENDS[] = "&#; \t\r\n\"'";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        out += c;
        ++at;
        if (std::strchr(STARTS, c) == nullptr) continue;
        const std::size_t name = at;
        while (at < text.size() && std::strchr(NAME_ENDS, text[at]) == nullptr) ++at;
        out.append(text, name, at - name);
        if (at >= text.size() || text[at] != '=') continue;
        out += '=';
        const std::size_t value = ++at;
        while (at < text.size() && std::strchr(VALUE_ENDS, text[at]) == nullptr) ++at;
        if (at > value && isSecretParameter(text.substr(name, value - 1 - name))) {
            out += MASKED_VALUE;
        } else {
            out.append(text, value, at - value);
        }
    }
    return out;
}

// The word after a secret given apart: "Bearer X" (also "--auth=Bearer X", "Authorization:
// Bearer X"), and an option that names a secret with its value as the next word ("-p X",
// "--password X"), as argument lists give it.
std::string maskedWordsApart(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool secretNext = false;
    std::string::size_type from = 0;
    while (from < text.size()) {
        std::string::size_type start = from;
        while (start < text.size() && isBlank(text[start])) ++start;
        std::string::size_type end = start;
        while (end < text.size() && !isBlank(text[end])) ++end;
        out.append(text, from, start - from);
        from = end;
        if (start == end) break;
        const std::string word = text.substr(start, end - start);
        if (secretNext && word.compare(0, 2, "--") != 0) {
            // Quotes and separators after the value stay.
            std::string::size_type value = word.find_last_not_of("\"',;)]}");
            value = value == std::string::npos ? 0 : value + 1;
            // A quote before it too.
            const std::string::size_type first = word.find_first_not_of("\"'([{");
            if (first == std::string::npos || first >= value) {
                out += word;
            } else {
                out.append(word, 0, first);
                out += MASKED_VALUE;
                out.append(word, value, std::string::npos);
            }
            secretNext = false;
            continue;
        }
        out += word;
        const std::string::size_type bearer = word.size() >= 6 ? word.size() - 6 : std::string::npos;
        secretNext = (bearer != std::string::npos && equalsIgnoringCase(word, bearer, "bearer") &&
                      (bearer == 0 || std::strchr("=\"':", word[bearer - 1]) != nullptr)) ||
                     (word.compare(0, 1, "-") == 0 && word.find('=') == std::string::npos &&
                      isSecretKey(keyOf(word)));
    }
    return out;
}

}  // namespace

std::string maskedUrls(const std::string& text) {
    return maskedWordsApart(
        maskedSecretParameters(maskedUserWithoutScheme(maskedUserOfUrls(text))));
}

bool isSecretKey(const std::string& key) {
    const std::string lower = strings::toLower(key);
    for (const char* word : SECRET_WORDS) {
        if (lower.find(word) != std::string::npos) return true;
    }
    for (const char* name : SECRET_KEYS) {
        if (lower == name) return true;
    }
    return false;
}

std::string maskedValue(const std::string& key, const std::string& value) {
    if (isSecretKey(key)) return MASKED_VALUE;
    // A value that is itself an argument, as those handed on to other programs are.
    if (value.compare(0, 1, "-") == 0 && value.find('=') != std::string::npos) {
        return maskedArguments({value}).front();
    }
    return maskedUrls(value);
}

std::vector<std::string> maskedValues(const std::string& key,
                                      const std::vector<std::string>& elements) {
    std::vector<std::string> shown;
    shown.reserve(elements.size());
    bool valueApart = false;
    for (const std::string& element : elements) {
        shown.push_back(valueApart ? std::string(MASKED_VALUE) : maskedValue(key, element));
        valueApart = !valueApart && namesSecretApart(element);
    }
    return shown;
}

std::vector<std::string> maskedArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> shown;
    shown.reserve(arguments.size());
    bool valueApart = false;
    // Lists whose last element named a secret option: their next element is its value.
    std::set<std::string> secretNext;
    for (const std::string& argument : arguments) {
        if (valueApart) {
            valueApart = false;
            if (argument.compare(0, 2, "--") != 0) {
                shown.emplace_back(MASKED_VALUE);
                continue;
            }
        }
        const std::string::size_type equals = argument.find('=');
        if (equals == std::string::npos) {
            valueApart = isSecretKey(keyOf(argument));
            shown.push_back(valueApart ? argument : maskedUrls(argument));
            continue;
        }
        const std::string name = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 1);
        const std::string list = listOf(name);
        const bool appended = !name.empty() && name.back() == '+';
        const bool isValueApart = appended && secretNext.erase(list) > 0;
        shown.push_back(name + '=' +
                        (isValueApart ? std::string(MASKED_VALUE) : maskedValue(keyOf(name), value)));
        if (!appended) secretNext.erase(list);
        if (!isValueApart && namesSecretApart(value)) secretNext.insert(list);
    }
    return shown;
}

}  // namespace config
}  // namespace base
}  // namespace qz
