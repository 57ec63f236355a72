#pragma once

// Masks the credentials in HTTP header text before it is traced: the value of every
// Authorization and Proxy-Authorization line, after its scheme word, becomes "***".

#include <string>

namespace qz {
namespace base {
namespace net {

std::string maskCredentials(const std::string& text);

}  // namespace net
}  // namespace base
}  // namespace qz
