#include "log/Limiter.h"

#include "log/Assertion.h"
#include "os/Timer.h"
#include "strings/Levenshtein.h"

#include <boost/format.hpp>

namespace qz {
namespace base {
namespace log {

using qz::base::os::Mutex;

namespace {

uint64_t nowMs() { return qz::base::os::Timer::now() / 100u; }

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

Limiter::Limiter() = default;
Limiter::~Limiter() = default;

std::string Limiter::getReport() {
    Mutex::ScopedLock lock(m_Mutex);
    return m_Report;
}

LimitByTime::LimitByTime(unsigned intervalMs) : m_Interval(intervalMs) {}

bool LimitByTime::check(const char*) {
    Mutex::ScopedLock lock(m_Mutex);
    ++m_Total;
    const uint64_t now = nowMs();
    if (m_LastPass != 0 && int64_t(now - m_LastPass) < int64_t(m_Interval)) {
        m_Limited = true;
        return true;
    }
    m_Report.clear();
    if (m_Limited) {
        m_Report = (boost::format("LimitByTime(%1%) %2%/%3%") % m_Interval % m_Passed % m_Total).str();
    }
    m_Limited = false;
    // 0 marks "no line yet"; a clock reading of 0 would otherwise never limit.
    m_LastPass = now != 0 ? now : 1;
    ++m_Passed;
    return false;
}

LimitByCount::LimitByCount(unsigned n) : m_N(n == 0 ? 1 : n) {}

bool LimitByCount::check(const char*) {
    Mutex::ScopedLock lock(m_Mutex);
    ++m_Count;
    bool result = true;
    if (m_Count == 1 || m_Count % m_N == 0) {
        m_Report.clear();
        if (m_Limited) m_Report = (boost::format("LimitByCount(%1%)") % m_Count).str();
        result = false;
    }
    m_Limited = result;
    return result;
}

LimitExponentially::LimitExponentially() = default;

bool LimitExponentially::check(const char*) {
    Mutex::ScopedLock lock(m_Mutex);
    const uint32_t n = ++m_Count;
    const uint32_t mask = m_Passes < 32 ? (uint32_t(1) << m_Passes) - 1u : 0xffffffffu;
    const bool passes = (n & mask) == 0;
    if (passes) {
        ++m_Passes;
    } else {
        m_Limited = true;
    }
    m_Report.clear();
    if (m_Limited) m_Report = (boost::format("LimitExponentially %1%/%2%") % m_Passes % n).str();
    m_Limited = false;
    return !passes;
}

LimitSame::LimitSame() = default;

bool LimitSame::check(const char* text) {
    Mutex::ScopedLock lock(m_Mutex);
    ++m_Total;
    text = orEmpty(text);
    if (m_Last == text) {
        m_Limited = true;
        return true;
    }
    m_Report.clear();
    if (m_Limited) m_Report = (boost::format("LimitSame %1%/%2%") % m_Passed % m_Total).str();
    m_Limited = false;
    m_Last = text;
    ++m_Passed;
    return false;
}

LimitLike::LimitLike(uint8_t threshold) : m_Threshold(threshold) {
    try {
        m_TextMetric = std::make_shared<qz::base::strings::Levenshtein>(50);
    } catch (...) {
    }
    if (!m_TextMetric) {
        fatalAssertionFailed("qzbase/src/log/ContextImplementation", 1137, "m_TextMetric",
                             nullptr);
    }
}

LimitLike::~LimitLike() = default;

bool LimitLike::check(const char* text) {
    Mutex::ScopedLock lock(m_Mutex);
    ++m_Total;
    text = orEmpty(text);
    const unsigned distance = m_TextMetric ? m_TextMetric->distance(m_Last.c_str(), text) : 0u;
    if (distance <= m_Threshold) {
        m_Limited = true;
        return true;
    }
    m_Report.clear();
    if (m_Limited) {
        m_Report = (boost::format("LimitLike(%1%>%2%) %3%/%4%") % distance % unsigned(m_Threshold) %
                    m_Passed % m_Total)
                       .str();
    }
    m_Limited = false;
    m_Last = text;
    ++m_Passed;
    return false;
}

LimiterContainer::LimiterContainer(Limiter* first, Limiter* second, Limiter* third) {
    Mutex::ScopedLock lock(m_Mutex);
    for (Limiter* child : {first, second, third}) {
        if (child != nullptr) m_Children.emplace_back(child);
    }
}

LimiterContainer::~LimiterContainer() = default;

size_t LimiterContainer::checkChildren(const char* text) {
    size_t dropped = 0;
    for (auto& child : m_Children) {
        if (child->check(text)) ++dropped;
    }
    return dropped;
}

bool LimiterContainer::finish(bool result, const char* joiner) {
    if (result) {
        std::string report;
        for (auto& child : m_Children) {
            const std::string part = child->getReport();
            if (part.empty()) continue;
            if (!report.empty()) report += joiner;
            report += part;
        }
        m_Report = report;
    } else if (!m_Limited) {
        m_Report.clear();
    }
    m_Limited = result;
    return result;
}

bool LimiterANDContainer::check(const char* text) {
    Mutex::ScopedLock lock(m_Mutex);
    const size_t dropped = checkChildren(text);
    return finish(dropped == m_Children.size(), " AND ");
}

bool LimiterORContainer::check(const char* text) {
    Mutex::ScopedLock lock(m_Mutex);
    const size_t dropped = checkChildren(text);
    return finish(dropped > 0, " OR ");
}

std::unique_ptr<Limiter> makePeerLineLimiter() {
    return std::unique_ptr<Limiter>(
        new LimiterANDContainer(new LimitExponentially(), new LimitByTime(1000)));
}

}  // namespace log
}  // namespace base
}  // namespace qz
