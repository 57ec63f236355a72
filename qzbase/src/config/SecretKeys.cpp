#include "config/SecretSettings.h"

#include "strings/StringUtils.h"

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

}  // namespace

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
    return value;
}

std::vector<std::string> maskedArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> shown;
    shown.reserve(arguments.size());
    bool valueApart = false;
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
            shown.push_back(argument);
        } else {
            shown.push_back(argument.substr(0, equals + 1) +
                            maskedValue(keyOf(argument.substr(0, equals)),
                                        argument.substr(equals + 1)));
        }
    }
    return shown;
}

}  // namespace config
}  // namespace base
}  // namespace qz
