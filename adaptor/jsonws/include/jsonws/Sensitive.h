#pragma once

// Secrets in JSON texts (tokens, vehicle identities, phone numbers): the generated converters
// name the keys of fields marked sensitive, and every log line that shows a JSON message shows
// it through redacted(), with the values of those keys inside "args" replaced by "***".

#include <initializer_list>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

// Adds keys to the process-wide set; called once per generated module, at start-up.
bool addSensitiveKeys(std::initializer_list<const char*> keys);
bool isSensitiveKey(const std::string& key);

// The message text for a log line: "args" with every sensitive value replaced by "***". A text
// that does not parse but names a sensitive key is withheld altogether.
std::string redacted(const std::string& text);

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
