#include "log/LogContextStream.h"

#include <algorithm>

namespace qz {
namespace base {
namespace log {

LogContextStream::LogContextStream(uint32_t maskBit, int level, const Context* context,
                                   bool splitMode, uint16_t limit)
    : m_MaskBit(maskBit),
      m_Level(level),
      m_Context(context),
      m_Text(std::ios_base::out),
      m_Limit(uint16_t(std::max<unsigned>(1, std::min<unsigned>(Context::getLogContainerMaxSize(), limit)))),
      m_SplitMode(splitMode) {}

LogContextStream::~LogContextStream() {
    try {
        flush();
    } catch (...) {
        // A destructor of a logging statement must not throw.
    }
}

void LogContextStream::append(const std::string& text) {
    if (!m_SplitMode && m_Text.tellp() >= std::streamoff(m_Limit)) {
        m_Overflow += uint32_t(text.size());
        return;
    }
    m_Text << text;
}

LogContextStream& LogContextStream::operator<<(const char* text) {
    append(text != nullptr ? std::string(text) : std::string("(null)"));
    return *this;
}

LogContextStream& LogContextStream::operator<<(const std::string& text) {
    append(text);
    return *this;
}

LogContextStream& LogContextStream::operator<<(int value) {
    append(std::to_string(value));
    return *this;
}

void LogContextStream::flush() {
    if (m_Text.tellp() <= 0) return;
    if (m_Context == nullptr || !m_Context->isEnabled(m_MaskBit)) {
        reset();
        return;
    }
    std::string text = m_Text.str();
    if (m_SplitMode) {
        while (text.size() > m_Limit) {
            m_Context->logText(text.substr(0, m_Limit).c_str(), nullptr, m_Level);
            text.erase(0, m_Limit);
        }
    }
    if (text.size() > m_Limit) {
        m_Overflow += uint32_t(text.size() - m_Limit);
        text.resize(m_Limit);
    }
    if (m_Overflow != 0) {
        text += "...size error:" + std::to_string(m_Overflow + text.size());
    }
    if (!text.empty()) m_Context->logText(text.c_str(), nullptr, m_Level);
    reset();
}

void LogContextStream::reset() {
    m_Text.str(std::string());
    m_Text.clear();
}

LogContextStream debugStream(const Context& context) {
    return LogContextStream(ENABLE_DEBUG, LEVEL_DEBUG, &context, false, 1024);
}

LogContextStream warnStream(const Context& context) {
    return LogContextStream(ENABLE_WARN, LEVEL_WARN, &context, false, 1024);
}

LogContextStream errorStream(const Context& context) {
    return LogContextStream(ENABLE_ERROR, LEVEL_ERROR, &context, false, 1024);
}

LogContextStream verboseStream(const Context& context) {
    return LogContextStream(ENABLE_VERBOSE, LEVEL_VERBOSE, &context, false, 1024);
}

LogContextStream verboseStream(const Context& context, bool splitMode) {
    return LogContextStream(ENABLE_VERBOSE, LEVEL_VERBOSE, &context, splitMode,
                            uint16_t(std::min(Context::getLogContainerMaxSize(), 0xFFFFu)));
}

}  // namespace log
}  // namespace base
}  // namespace qz
