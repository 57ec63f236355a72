#pragma once

// The one rule for every log line that shows configuration or program arguments: the values of
// secret settings (credentials, app codes, tokens, passwords) never reach a log. Only log lines
// mask; the store and its printout keep the real values.

#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {

// What log lines show in place of a secret value.
extern const char* const MASKED_VALUE;

// Whether a setting's value is secret, by its key without the section (any letter case): a key
// containing "password", "passwd", "secret", "token", "credential", "appcode", "app_code",
// "appid", "app_id", "apikey", "api_key", "username", "user_name", "proxy_name", "proxy_user" or
// "private_key", and the keys listed beside them in SecretKeys.cpp.
bool isSecretKey(const std::string& key);

// A text with the user information of every URL in it ("scheme://user:password@host", and
// "user:password@host" without a scheme) replaced by MASKED_VALUE ("scheme://***@host",
// "***@host"), and the values of secret query parameters ("?access_token=", "&key=", any name
// isSecretKey takes, and "key") too ("?token=***").
std::string maskedUrls(const std::string& text);

// A setting's value as a log line may show it: MASKED_VALUE for a secret key; a value that is
// itself an argument ("-...=...", as the arguments handed on to other programs are) masked as
// maskedArguments does; anything else with its URLs masked (maskedUrls).
std::string maskedValue(const std::string& key, const std::string& value);

// The elements of a list setting as a log line may show them: each as maskedValue shows it,
// and the element after one that names a secret option without a value ("--proxy-password",
// the value following as the next element, as argument lists handed on to other programs
// give it) becomes MASKED_VALUE.
std::vector<std::string> maskedValues(const std::string& key,
                                      const std::vector<std::string>& elements);

// Program arguments as a log line may show them: in "--[section.]key=value" (also "+=", "?=")
// the value as maskedValue shows it, and the whole argument after one that names a secret key
// without a value (a value given apart, which the loader refuses) becomes MASKED_VALUE. The
// elements appended to one list ("--IVI.pos_arguments+=--proxy-password
// --IVI.pos_arguments+=value") are masked as maskedValues masks them. Anything else has its
// URLs masked.
std::vector<std::string> maskedArguments(const std::vector<std::string>& arguments);

}  // namespace config
}  // namespace base
}  // namespace qz
