#include "common/FreeTextInputHistoryStore.h"

#include "proto/FreeTextInputHistoryRules.h"

namespace bl {
namespace mgr {
namespace common {

FreeTextInputHistoryStore::FreeTextInputHistoryStore()
    : m_log(typeid(FreeTextInputHistoryStore)), m_file(fts::kFreeTextInputHistoryKey) {
    qz::mgr::system::persistence::FilePersistence::Bytes stored;
    if (!m_file.read(stored)) {
        m_log.debug("no input history read");
        return;
    }
    if (!fts::loadInputHistory(std::string(stored.begin(), stored.end()), m_history)) {
        m_log.error("stored input history of %zu bytes does not decode, starting empty",
                    stored.size());
    }
}

void FreeTextInputHistoryStore::record(const std::string& text, int32_t timeValue) {
    fts::recordInputText(m_history, text, timeValue);
    write();
}

void FreeTextInputHistoryStore::clear() {
    fts::clearInputHistory(m_history);
    write();
}

void FreeTextInputHistoryStore::write() {
    const std::string bytes = fts::encodeInputHistory(m_history);
    if (!m_file.write(qz::mgr::system::persistence::FilePersistence::Bytes(bytes.begin(), bytes.end()))) {
        m_log.error("input history of %zu entries not written", static_cast<size_t>(m_history.inputhistorydetails_size()));
    }
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
