#pragma once

// Secrets and personal values in JSON texts (tokens, vehicle identities, phone numbers,
// coordinates): the generated converters name the keys of fields marked sensitive, the
// coordinates' keys are always in the set, and every log line that shows a JSON message shows
// it through redacted(), with the values of those keys inside "args" replaced by "***".

#include <cstddef>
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

// The start of a text for a log line, read as no JSON, so that a large text costs the line no
// more than a look at its first bytes: a text of up to `shown` bytes as redacted() shows it;
// a longer one by its first bytes (cut at a character) and its size, or withheld when a
// sensitive key stands in them.
std::string redactedStart(const std::string& text, std::size_t shown);

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
