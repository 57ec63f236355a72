#pragma once

// Edit distance between texts, used where "similar" log lines or names must be recognised (the
// log limiter that drops near-repeats, for one). Bytes are compared, not characters.

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {

// A distance between two texts; 0 means equal as far as the metric looks.
class ITextMetric {
public:
    virtual ~ITextMetric() = default;
    virtual unsigned distance(const std::string& a, const std::string& b) = 0;
    virtual unsigned distance(const char* a, const char* b) = 0;
};

// Levenshtein distance over the first maximum-length bytes of each text, capped at 255 (the cells
// are 8 bits wide). Case-sensitive. Not thread-safe: the two work rows are members.
class Levenshtein : public ITextMetric {
public:
    // A maximum length of 0 or less becomes 1.
    explicit Levenshtein(int maximumLength);

    unsigned distance(const std::string& a, const std::string& b) override;
    // A null text is the caller's fault: it is reported (see setNullTextReport) and counts as
    // the empty text.
    unsigned distance(const char* s1, const char* s2) override;

    int maximumLength() const { return m_MaximumLength; }

    // How a null text is reported: the logging library, which builds on this one, installs its
    // non-fatal assertion. Without one nothing is written.
    using NullTextReport = void (*)(const char* file, int line, const char* expression);
    static void setNullTextReport(NullTextReport report);

private:
    int m_MaximumLength;
    uint8_t m_SubstitutionCost = 1;
    uint8_t m_InsertionDeletionCost = 1;  // one cost serves both directions
    std::vector<uint8_t> m_Row0;
    std::vector<uint8_t> m_Row1;
};

}  // namespace strings
}  // namespace base
}  // namespace qz
