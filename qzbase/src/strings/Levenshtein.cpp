/*
 * Computes a weighted edit distance between two texts, byte by byte, with two rolling rows in
 * place of a full matrix. Only the first m_MaximumLength bytes of each text count, and results
 * stop at 255 because a cell is one byte. The rows are members reused between calls, so one object
 * must not serve two threads at once; the null-text callback is shared by all objects.
 */
#include "strings/Levenshtein.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qz {
namespace base {
namespace strings {

namespace {

constexpr unsigned kCap = 255;

inline uint8_t capped(unsigned value) { return static_cast<uint8_t>(std::min(value, kCap)); }

// strlen that never looks further than max bytes.
inline size_t boundedStrlen(const char* s, size_t max) {
    const void* zero = std::memchr(s, 0, max);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - s) : max;
}

}  // namespace

Levenshtein::Levenshtein(int maximumLength) : m_MaximumLength(maximumLength > 0 ? maximumLength : 1) {}

unsigned Levenshtein::distance(const std::string& a, const std::string& b) {
    return distance(a.c_str(), b.c_str());
}

namespace {

std::atomic<Levenshtein::NullTextReport> g_NullTextReport{nullptr};

const char* orReported(const char* text, int line, const char* expression) {
    if (text != nullptr) return text;
    // Loaded once into a local, so a change from another thread cannot turn it null between test
    // and call.
    if (const Levenshtein::NullTextReport report = g_NullTextReport.load())
        report("qzbase/src/strings/Levenshtein", line, expression);
    return "";
}

}  // namespace

void Levenshtein::setNullTextReport(NullTextReport report) { g_NullTextReport.store(report); }

unsigned Levenshtein::distance(const char* s1, const char* s2) {
    s1 = orReported(s1, 51, "s1");
    s2 = orReported(s2, 52, "s2");
    const size_t max = static_cast<size_t>(m_MaximumLength);
    const size_t len1 = boundedStrlen(s1, max);
    const size_t len2 = boundedStrlen(s2, max);

    // Rows grow to what the texts need (never beyond maximum length + 1), so a generous maximum
    // costs nothing until long texts come.
    if (m_Row0.size() < len2 + 1) {
        m_Row0.resize(len2 + 1);
        m_Row1.resize(len2 + 1);
    }
    uint8_t* prev = m_Row0.data();
    uint8_t* next = m_Row1.data();

    prev[0] = 0;
    // First row: turning an empty prefix into j bytes takes j insertions.
    for (size_t j = 1; j <= len2; ++j) {
        prev[j] = capped(prev[j - 1] + unsigned(m_InsertionDeletionCost));
    }
    for (size_t i = 1; i <= len1; ++i) {
        next[0] = capped(prev[0] + unsigned(m_InsertionDeletionCost));
        const unsigned char c1 = static_cast<unsigned char>(s1[i - 1]);
        for (size_t j = 1; j <= len2; ++j) {
            const unsigned cost =
                c1 == static_cast<unsigned char>(s2[j - 1]) ? 0u : unsigned(m_SubstitutionCost);
            // Capping the first candidate caps the minimum too, so the cast to a byte loses
            // nothing.
            unsigned best = std::min(unsigned(next[j - 1]) + m_InsertionDeletionCost, kCap);
            best = std::min(best, unsigned(prev[j]) + m_InsertionDeletionCost);
            best = std::min(best, unsigned(prev[j - 1]) + cost);
            next[j] = static_cast<uint8_t>(best);
        }
        std::swap(prev, next);
    }
    // The last swap left the finished row in prev; when len1 is 0 it is still the first row, the
    // cost of len2 insertions.
    return prev[len2];
}

}  // namespace strings
}  // namespace base
}  // namespace qz
