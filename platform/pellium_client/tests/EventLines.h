#pragma once

// The lines a recording listener of a stand-in engine service writes, one an event, and the
// test's way to read them: in batches, each once.

#include "qztest/Journal.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platformtest {

class EventLines {
public:
    // The events since the last call, once at least `count` of them are in (or after the bound).
    std::vector<std::string> next(std::size_t count) {
        m_journal.waitSize(count);
        return m_journal.take();
    }

protected:
    void add(const std::string& event) { m_journal.add(event); }

private:
    qztest::Journal m_journal;
};

}  // namespace platformtest
