#pragma once

// Masks the credentials in HTTP header text before it is traced: the value of every
// Authorization and Proxy-Authorization line, after its scheme word, becomes "***", and so
// does the value of every query parameter that the configuration's rule names secret
// (config/SecretSettings.h), such as "app_code" in a request line, and the user information of
// every URL ("https://***@host").

#include <string>

namespace qz {
namespace base {
namespace net {

std::string maskCredentials(const std::string& text);

}  // namespace net
}  // namespace base
}  // namespace qz
