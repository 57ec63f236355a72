#include "proto/FreeTextInputHistoryRules.h"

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

bool loadInputHistory(const std::string& stored, FreeTextInputHistory& history)
{
    history.Clear();
    if (stored.empty()) {
        return true;
    }
    if (!history.ParseFromString(stored)) {
        history.Clear();
        return false;
    }
    return true;
}

}  // namespace bl::mgr::fts
