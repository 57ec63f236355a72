#pragma once

// Value types shared by every engine service: the caller's ticket, the engine's request number,
// byte blocks and locales.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::sdk::com::quellor::pellium {

// The caller's opaque value that travels with a request and comes back unchanged, as the first
// argument, in exactly one of the request's answers. Null when the caller awaits nothing.
typedef void* Ticket;

// The number the engine gives a request when it takes it; 0 is never handed out.
typedef uint32_t RequestId;

typedef std::vector<uint8_t> Bytes;

// (language, country), for example ("eng", "USA").
typedef std::pair<std::string, std::string> Locale;

}  // namespace qz::sdk::com::quellor::pellium
