#pragma once

// The two assertion handlers of the framework. Both write one FATAL line
// "ASSERTION FAILED in <file>(<line>) expression: <expression> <detail>" through one shared
// limiter (a repeated identical assertion is written at its 1st, 2nd, 4th, 8th ... occurrence)
// and guard against re-entry. The fatal handler then aborts the process; the other goes on.

namespace qz {
namespace base {
namespace log {

// Reports and aborts. Returns 0 only when another fatal assertion is already being reported
// (that one ends the process). message may be null.
int fatalAssertionFailed(const char* file, int line, const char* expression, const char* message);

// Reports and returns 0; returns 1 without doing anything once logging has shut down. An
// assertion raised while another one is being reported (on any thread) is skipped.
int assertionFailed(const char* file, int line, const char* expression, const char* message);

// Whether assertion lines carry the call-stack text (section "DLT" key
// "DumpCallStackOnAssertion").
void setDumpCallStackOnAssertion(bool on);
bool isDumpCallStackOnAssertion();

}  // namespace log
}  // namespace base
}  // namespace qz
