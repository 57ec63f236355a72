#pragma once

// Limiters decide, line by line, whether a line a context is about to write is dropped, and keep
// a short report that travels with the next line that passes (as its argument text). A limiter
// is handed to the level writers that take one (errorArg, ...); each serialises itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/Mutex.h"

namespace qz {
namespace base {
namespace strings {
class ITextMetric;
}  // namespace strings

namespace log {

class Limiter {
public:
    Limiter();
    virtual ~Limiter();
    Limiter(const Limiter&) = delete;
    Limiter& operator=(const Limiter&) = delete;

    // True: drop this line. A null text counts as the empty text.
    virtual bool check(const char* text) = 0;
    // The report after the last check.
    virtual std::string getReport();

protected:
    bool m_Limited = false;
    std::string m_Report;
    qz::base::os::Mutex m_Mutex;
};

// Lets one line through per interval (milliseconds of the monotonic clock).
class LimitByTime : public Limiter {
public:
    explicit LimitByTime(unsigned intervalMs);
    bool check(const char* text) override;

private:
    unsigned m_Interval;
    uint64_t m_LastPass = 0;
    uint32_t m_Total = 0;
    uint32_t m_Passed = 0;
};

// Lets checks number 1, n, 2n, 3n, ... through; n = 0 counts as 1.
class LimitByCount : public Limiter {
public:
    explicit LimitByCount(unsigned n);
    bool check(const char* text) override;

private:
    unsigned m_N;
    uint32_t m_Count = 0;
};

// Lets checks number 1, 2, 4, 8, 16, ... through.
class LimitExponentially : public Limiter {
public:
    LimitExponentially();
    bool check(const char* text) override;

private:
    uint32_t m_Count = 0;
    uint32_t m_Passes = 0;
};

// Drops a line equal to the last line that passed.
class LimitSame : public Limiter {
public:
    LimitSame();
    bool check(const char* text) override;

private:
    std::string m_Last;
    uint32_t m_Total = 0;
    uint32_t m_Passed = 0;
};

// Drops a line within threshold edits (over the first 50 bytes) of the last line that passed.
class LimitLike : public Limiter {
public:
    explicit LimitLike(uint8_t threshold);
    ~LimitLike() override;
    bool check(const char* text) override;

private:
    std::string m_Last;
    uint32_t m_Total = 0;
    uint32_t m_Passed = 0;
    uint8_t m_Threshold;
    std::shared_ptr<qz::base::strings::ITextMetric> m_TextMetric;
};

// Owns up to three child limiters (null ones are skipped) and asks every one of them on each
// check, in order.
class LimiterContainer : public Limiter {
public:
    LimiterContainer(Limiter* first = nullptr, Limiter* second = nullptr,
                     Limiter* third = nullptr);
    ~LimiterContainer() override;

protected:
    // Asks every child; returns how many dropped the line.
    size_t checkChildren(const char* text);
    bool finish(bool result, const char* joiner);

    std::vector<std::unique_ptr<Limiter>> m_Children;
};

// Drops a line only when every child drops it (and always without children).
class LimiterANDContainer : public LimiterContainer {
public:
    using LimiterContainer::LimiterContainer;
    bool check(const char* text) override;
};

// Drops a line when at least one child drops it (never without children).
class LimiterORContainer : public LimiterContainer {
public:
    using LimiterContainer::LimiterContainer;
    bool check(const char* text) override;
};

// The limiter of a line that a peer can make this process write at will: the first lines, then
// those 2, 4, 8 ... apart, and at least one a second; the line that passes after dropped ones
// carries their count.
std::unique_ptr<Limiter> makePeerLineLimiter();

}  // namespace log
}  // namespace base
}  // namespace qz
