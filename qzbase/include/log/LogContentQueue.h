#pragma once

// The bounded queue between the DLT stream logger and the log output. While no output is
// attached or the output is not ready (a socket not yet connected) it holds the message bodies
// it is given, at most its capacity, dropping the oldest and counting them as lost; when the
// output is ready it passes bodies straight on, and an output that (re)connects asks it to
// flush the held bodies first. It has no thread of its own: it works on the threads that log.

#include "log/Context.h"
#include "log/ILogStream.h"
#include "os/Mutex.h"

#include <deque>
#include <memory>
#include <string>

namespace qz {
namespace base {
namespace log {

class LogContentQueue : public ILogStream {
public:
    // A capacity of 0 is taken as 1: a queue must be able to hold the body it was just given.
    static std::shared_ptr<LogContentQueue> create(uint32_t capacity);
    ~LogContentQueue() override;

    // Attaches the output, or detaches it with null. The output is not owned: outputs attach
    // themselves when created and detach themselves before they are destroyed.
    void setStream(ILogStream* stream);
    // Detaches the stream only when it is the attached one, so that a replaced stream never
    // detaches its successor.
    void detach(ILogStream* stream);

    // Always true: the queue takes bodies at any time.
    bool isReady() override;
    void write(const uint8_t* data, uint32_t length) override;
    uint32_t queuedCount() override;
    // Logs "Queue saved:<held> lost:<lost>" and drains.
    void flushQueue() override;
    void writeDirect(const uint8_t* data, uint32_t length) override;
    // Writes and removes every held body, oldest first, through the output's writeDirect; resets
    // the lost counter. Without an output the bodies are discarded after a failed assertion.
    virtual void drain();

    uint32_t capacity() const { return m_Capacity; }
    // Bodies dropped since the last drain.
    uint32_t lostCount() const;

private:
    explicit LogContentQueue(uint32_t capacity);

    ContextStandard m_Context;
    ILogStream* m_LogStream = nullptr;
    std::deque<std::string> m_Bodies;
    uint32_t m_Capacity;
    uint32_t m_Lost = 0;
    mutable os::Mutex m_Mutex;
};

}  // namespace log
}  // namespace base
}  // namespace qz
