#include "config/SecretSettings.h"

#include "strings/StringUtils.h"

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

// Secret keys whose names carry none of the words.
const char* const SECRET_KEYS[] = {"dbupdate_incremental_key"};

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

// What ends a word of a text: blanks, the "=" of an option and the quotes and brackets around it.
const char* const WORD_ENDS = " \t\r\n=\"',;()<>[]{}";

// "scheme://user:password@host" becomes "scheme://***@host".
std::string maskedUserOfUrls(const std::string& text) {
    std::string out;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type scheme = text.find("://", from);
        if (scheme == std::string::npos) break;
        const std::string::size_type authority = scheme + 3;
        const std::string::size_type end = text.find_first_of("/?# \t", authority);
        const std::string::size_type at =
            text.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
        out.append(text, from, authority - from);
        from = authority;
        if (at != std::string::npos && at >= authority && (end == std::string::npos || at < end)) {
            out += MASKED_VALUE;
            from = at;
        }
    }
    return out.append(text, from, std::string::npos);
}

// A word "user:password@host" without a scheme (a proxy option's value) becomes "***@host".
std::string maskedUserWithoutScheme(const std::string& text) {
    std::string out;
    std::string::size_type from = 0;
    while (from < text.size()) {
        const std::string::size_type start = text.find_first_not_of(WORD_ENDS, from);
        out.append(text, from, (start == std::string::npos ? text.size() : start) - from);
        if (start == std::string::npos) break;
        std::string::size_type end = text.find_first_of(WORD_ENDS, start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string::size_type at = word.rfind('@');
        if (word.find("://") == std::string::npos && at != std::string::npos && at > 0 &&
            word.find(':') < at) {
            out += MASKED_VALUE;
            out.append(word, at, std::string::npos);
        } else {
            out += word;
        }
        from = end;
    }
    return out;
}

// Whether a query parameter's name is that of a secret ("access_token", "token", "key",
// "password", ...).
bool isSecretParameter(const std::string& name) {
    return isSecretKey(name) || strings::toLower(name) == "key";
}

// The value of a secret query parameter ("?token=...", "&password=...") becomes MASKED_VALUE;
// an empty one stays empty.
std::string maskedSecretParameters(const std::string& text) {
    static const char NAME_ENDS[] = "=&# \t\r\n\"'";
    static const char VALUE_ENDS[] = "&# \t\r\n\"'";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        out += c;
        ++at;
        if (c != '?' && c != '&') continue;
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

}  // namespace

std::string maskedUrls(const std::string& text) {
    return maskedSecretParameters(maskedUserWithoutScheme(maskedUserOfUrls(text)));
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
