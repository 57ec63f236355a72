#pragma once

// Contract checks of the framework core (a call handle without call record, a failed
// allocation of the agent set): one line "file#line:KIND(expression) failed" on standard
// error, then abort when fatal.

namespace qz {
namespace core {

// Kinds: 1 "REQUIRE", 2 "PROOF", 3 "CHECK", 4 "UNREACHABLE", anything else "ASSERTION".
void reportAssertion(int kind, int fatal, const char* expression, const char* file, int line);

}  // namespace core
}  // namespace qz
