#pragma once

// The few text, path and lock helpers the store needs from the strings and OS layers, in one
// place so that they can be pointed at those layers' own functions.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace detail {

extern const std::string UTF8_BOM;

// Replaces every placeholder between open and close by resolve(name), left to right; inserted
// text is not scanned again. Two equal one-character delimiters in a row stand for one literal
// character. An unterminated placeholder is left as it is.
std::string substitute(const std::string& text, const std::string& open, const std::string& close,
                       const std::function<std::string(const std::string&)>& resolve);

// The pieces between occurrences of separator (matched whole); an empty piece is dropped when
// skipEmpty is set, kept pieces are trimmed with trimSet (when not null) after that test.
void split(const std::string& text, const std::string& separator, std::vector<std::string>& out,
           bool skipEmpty, const char* trimSet);

void trimLeft(std::string& text, const char* set);
void trimRight(std::string& text, const char* set);
void trim(std::string& text, const char* set);
std::string toLower(const std::string& text);

bool isAbsolutePath(const std::string& path);
// The text up to and including the last "/", empty when there is none.
std::string directoryOf(const std::string& path);

// The process-wide lock around the filling of value handles' cached element lists.
std::recursive_mutex& valueCacheMutex();

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
