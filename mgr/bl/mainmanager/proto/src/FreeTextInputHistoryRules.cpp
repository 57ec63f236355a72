#include "proto/FreeTextInputHistoryRules.h"

#include "proto/StoredElements.h"
#include "proto/UnknownFields.h"

#include <algorithm>

namespace bl::mgr::fts {

using proto::fts::inputhistory::FreeTextInputHistory;

void recordInputText(FreeTextInputHistory& history, const std::string& text, int32_t timeValue)
{
    proto::settings::types::InputHistoryDetail* entry = nullptr;
    for (auto& detail : *history.mutable_inputhistorydetails()) {
        if (detail.inputstring() == text) {
            entry = &detail;
            break;
        }
    }
    if (entry == nullptr) {
        entry = history.add_inputhistorydetails();
        entry->set_inputstring(text);
    }
    entry->set_inputcount(entry->inputcount() + 1);
    entry->set_lastinputtime(static_cast<int64_t>(timeValue));
}

void clearInputHistory(FreeTextInputHistory& history)
{
    history.Clear();
}

std::string encodeInputHistory(const FreeTextInputHistory& history)
{
    std::string bytes;
    history.SerializeToString(&bytes);
    return bytes;
}

bool loadInputHistory(const std::string& stored, FreeTextInputHistory& history, std::size_t maxEntries,
                      std::size_t* leftOut)
{
    history.Clear();
    if (leftOut != nullptr) {
        *leftOut = 0;
    }
    std::size_t dropped = 0;
    if (stored.empty()) {
        return true;
    }
    // An entry at a time, so that a history stored larger than the bound (or forged with
    // millions of entries) holds no more than the bound: the kept ones are those a full history
    // keeps, dropping the first of the entries with the oldest time again and again.
    FreeTextInputHistory kept;
    proto::settings::types::InputHistoryDetail entry;
    const bool decoded = proto::forEachStoredElement(
        stored.data(), stored.size(), {FreeTextInputHistory::kInputHistoryDetailsFieldNumber},
        [&](const void* element, std::size_t length) {
            entry.Clear();
            if (!entry.ParseFromArray(element, static_cast<int>(length))) {
                return false;
            }
            // Only the declared fields are written back.
            proto::UnknownFields::discard(entry);
            if (maxEntries == 0) {
                ++dropped;
                return true;
            }
            auto* details = kept.mutable_inputhistorydetails();
            if (static_cast<std::size_t>(details->size()) >= maxEntries) {
                ++dropped;
                const auto oldest = std::min_element(details->begin(), details->end(), [](const auto& a, const auto& b) {
                    return a.lastinputtime() < b.lastinputtime();
                });
                // The newest in order goes first only when it is older than all the kept ones.
                if (entry.lastinputtime() < oldest->lastinputtime()) {
                    return true;
                }
                details->erase(oldest);
            }
            *kept.add_inputhistorydetails() = entry;
            return true;
        });
    if (!decoded) {
        return false;
    }
    history.Swap(&kept);
    if (leftOut != nullptr) {
        *leftOut = dropped;
    }
    return true;
}

}  // namespace bl::mgr::fts
