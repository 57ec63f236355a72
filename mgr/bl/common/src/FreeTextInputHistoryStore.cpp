/*
 * Keeps a bounded history of entered texts in memory and writes it to a persistent file after each
 * change. The constructor loads what was stored; record and clear change the history and save it
 * at once, and matching only reads it. When the history is full, the entry with the oldest input
 * time makes room for a new text.
 */
#include "common/FreeTextInputHistoryStore.h"

#include "proto/FreeTextInputHistoryRules.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace common {

namespace {
// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters fall outside the range and
// stay intact.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}
}  // namespace

// The limit is raised to at least 1, because record subtracts 1 from it and an unsigned 0 would
// wrap to a huge number.
FreeTextInputHistoryStore::FreeTextInputHistoryStore(std::size_t maxEntries)
    : m_log(typeid(FreeTextInputHistoryStore)),
      m_file(fts::kFreeTextInputHistoryKey),
      m_maxEntries(std::max<std::size_t>(maxEntries, 1)) {
    qz::mgr::system::persistence::FilePersistence::Bytes stored;
    if (!m_file.read(stored)) {
        m_log.debug("no input history read");
        return;
    }
    std::size_t leftOut = 0;
    if (!fts::loadInputHistory(std::string(stored.begin(), stored.end()), m_history, m_maxEntries, &leftOut)) {
        m_log.error("stored input history of %zu bytes does not decode, starting empty",
                    stored.size());
    } else if (leftOut != 0) {
        m_log.warn("stored input history read in part: the %d entered last kept, %zu left out",
                   m_history.inputhistorydetails_size(), leftOut);
    }
}

void FreeTextInputHistoryStore::record(const std::string& text, int32_t timeValue) {
    const auto& details = m_history.inputhistorydetails();
    const bool known = std::any_of(details.begin(), details.end(),
                                   [&text](const auto& entry) { return entry.inputstring() == text; });
    // Room is made before the new text goes in, so the new entry itself cannot be the one removed,
    // whatever its time. A text already known, compared with case, needs no room.
    if (!known) trimTo(m_maxEntries - 1);
    fts::recordInputText(m_history, text, timeValue);
    write();
}

void FreeTextInputHistoryStore::clear() {
    fts::clearInputHistory(m_history);
    write();
}

// Finds the texts containing the search text, ignoring ASCII case; an empty search text matches
// every entry. The highest input count comes first, then the latest time, then the stored order,
// which the stable sort preserves.
std::vector<std::string> FreeTextInputHistoryStore::matching(const std::string& matchText) const {
    const std::string wanted = lowerAscii(matchText);
    // Pointers into m_history spare copies while sorting, and hold because nothing changes the
    // history here.
    std::vector<const proto::settings::types::InputHistoryDetail*> kept;
    for (const auto& entry : m_history.inputhistorydetails()) {
        if (lowerAscii(entry.inputstring()).find(wanted) != std::string::npos) kept.push_back(&entry);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto* a, const auto* b) {
        if (a->inputcount() != b->inputcount()) return a->inputcount() > b->inputcount();
        return a->lastinputtime() > b->lastinputtime();
    });
    std::vector<std::string> texts;
    texts.reserve(kept.size());
    for (const auto* entry : kept) texts.push_back(entry->inputstring());
    return texts;
}

void FreeTextInputHistoryStore::trimTo(std::size_t limit) {
    auto* details = m_history.mutable_inputhistorydetails();
    while (static_cast<std::size_t>(details->size()) > limit) {
        // The first of the entries with the oldest time: the order of first entry breaks ties.
        const auto oldest = std::min_element(details->begin(), details->end(),
                                             [](const auto& a, const auto& b) {
                                                 return a.lastinputtime() < b.lastinputtime();
                                             });
        details->erase(oldest);
    }
}

void FreeTextInputHistoryStore::write() {
    const std::string bytes = fts::encodeInputHistory(m_history);
    // A failed write is only logged, and the history in memory keeps the change.
    if (!m_file.write(qz::mgr::system::persistence::FilePersistence::Bytes(bytes.begin(), bytes.end()))) {
        m_log.error("input history of %zu entries not written", static_cast<size_t>(m_history.inputhistorydetails_size()));
    }
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
