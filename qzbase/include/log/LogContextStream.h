#pragma once

// The per-statement output stream behind most log lines: build one for a context and a level,
// stream text into it, and when it goes out of scope the text becomes one log line of that
// context (or several, in split mode). Text beyond the limit is not formatted into the line;
// the line ends with "...size error:" and the full length the statement produced instead.
//
//     debugStream(m_Log) << "route " << id << " ready";

#include "log/Context.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace qz {
namespace base {
namespace log {

class LogContextStream {
public:
    // limit is held to the log container size; a limit of 0 is taken as 1, so a split stream
    // always makes progress.
    LogContextStream(uint32_t maskBit, int level, const Context* context, bool splitMode,
                     uint16_t limit);
    ~LogContextStream();
    LogContextStream(const LogContextStream&) = delete;
    LogContextStream& operator=(const LogContextStream&) = delete;

    LogContextStream& operator<<(const char* text);
    LogContextStream& operator<<(const std::string& text);
    LogContextStream& operator<<(int value);
    // Anything with str(), such as a boost::format; its formatting errors are boost's.
    template <class Format, class = decltype(std::declval<const Format&>().str())>
    LogContextStream& operator<<(const Format& format) {
        append(format.str());
        return *this;
    }

    // Sends the collected text (if the context is enabled for the mask bit) and starts over.
    void flush();
    // Empties the collected text; the overflow count stays.
    void reset();

    uint16_t limit() const { return m_Limit; }
    uint32_t overflowCount() const { return m_Overflow; }

private:
    void append(const std::string& text);

    uint32_t m_MaskBit;
    int m_Level;
    const Context* m_Context;
    std::ostringstream m_Text;
    uint32_t m_Overflow = 0;
    uint16_t m_Limit;
    bool m_SplitMode;
};

// The standard forms: no split mode, limit 1024.
LogContextStream debugStream(const Context& context);
LogContextStream warnStream(const Context& context);
LogContextStream errorStream(const Context& context);
LogContextStream verboseStream(const Context& context);
// A VERBOSE stream limited only by the log container size.
LogContextStream verboseStream(const Context& context, bool splitMode);

}  // namespace log
}  // namespace base
}  // namespace qz
