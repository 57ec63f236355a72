#pragma once

#include "FreeTextInputHistory.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace bl::mgr::fts {

// How the free-text search controller keeps its input history: one entry per distinct text
// (compared byte for byte), in the order of first entry, each with its count and the time of its
// latest entry. The controller stores the encoded history under kFreeTextInputHistoryKey after
// every change and loads it once when it is constructed.
constexpr const char* kFreeTextInputHistoryKey = "freeTextSearchInputHistory";

// Counts the text once more, or appends it with count 1, and stamps it with the time provider's
// 32-bit time value (sign-extended).
void recordInputText(proto::fts::inputhistory::FreeTextInputHistory& history,
                     const std::string& text, int32_t timeValue);

// Removes all entries; the history then encodes to zero bytes.
void clearInputHistory(proto::fts::inputhistory::FreeTextInputHistory& history);

// The bytes to store: the binary encoding of the history, empty for an empty history.
std::string encodeInputHistory(const proto::fts::inputhistory::FreeTextInputHistory& history);

// Replaces the history by the stored bytes, at most maxEntries of them: beyond it the entries
// entered longest ago are left out (as a full history drops them) without ever being held.
// Nothing stored (empty bytes) gives an empty history and true; bytes that do not decode give
// an empty history and false, so a damaged value never leaves half a history behind. leftOut,
// when given, receives how many entries the bound left out.
bool loadInputHistory(const std::string& stored, proto::fts::inputhistory::FreeTextInputHistory& history,
                      std::size_t maxEntries = SIZE_MAX, std::size_t* leftOut = nullptr);

}  // namespace bl::mgr::fts
