#include "application/SystemInformation.h"

#include "application/DeployInfo.h"
#include "application/ISavePersistency.h"

#include <algorithm>
#include <boost/format.hpp>

namespace qz {
namespace app {
namespace manager {

ISavePersistency::~ISavePersistency() = default;

void SaveTracker::add(const deploy::DeployInfo* record) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.push_back(record);
}

void SaveTracker::remove(const deploy::DeployInfo* record) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), record), m_Pending.end());
}

std::uint32_t SaveTracker::count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tokens;
}

std::string SaveTracker::report() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string text = (boost::format("for %1%(%2%) manager:") % m_Pending.size() % m_Tokens).str();
    for (const deploy::DeployInfo* record : m_Pending) text += " {" + record->description(false) + "}";
    return text;
}

void SaveTracker::tokenCreated() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Tokens;
}

void SaveTracker::tokenDestroyed() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    --m_Tokens;
}

SystemInformation::SystemInformation(std::uint32_t value, SaveTracker* tracker)
    : m_Value(value), m_Tracker(tracker) {
    if (m_Tracker) m_Tracker->tokenCreated();
}

SystemInformation::~SystemInformation() {
    if (m_Tracker) m_Tracker->tokenDestroyed();
}

SystemInformationPtr SystemInformation::create(core::memory::Model* model, SaveTracker* tracker,
                                               std::uint32_t value) {
    return SystemInformationPtr::create(model, value, tracker);
}

}  // namespace manager
}  // namespace app
}  // namespace qz
