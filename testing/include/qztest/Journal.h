#pragma once

// What happened during a test, as lines of text in the order they were written, from any
// thread; a test waits until enough lines, or enough lines with a text, are in.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

// Generous bound for waits that only fail when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);

class Journal {
public:
    void add(std::string entry) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
        m_changed.notify_all();
    }
    std::vector<std::string> entries() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    // How many entries contain the text.
    std::size_t count(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(text);
    }
    // Waits until at least n entries are in; false after the bound.
    bool waitSize(std::size_t n, std::chrono::milliseconds bound = FAILURE_BOUND) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [&] { return m_entries.size() >= n; });
    }
    // Waits until at least `times` entries contain the text; false after the bound.
    bool waitFor(const std::string& text, std::size_t times = 1,
                 std::chrono::milliseconds bound = FAILURE_BOUND) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [&] { return countLocked(text) >= times; });
    }
    // The entries so far, leaving the journal empty.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_entries);
        return out;
    }
    void clear() { take(); }

private:
    std::size_t countLocked(const std::string& text) const {
        return static_cast<std::size_t>(
            std::count_if(m_entries.begin(), m_entries.end(), [&](const std::string& entry) {
                return entry.find(text) != std::string::npos;
            }));
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

}  // namespace qztest
