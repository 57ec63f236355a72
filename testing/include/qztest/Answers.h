#pragma once

// The statuses of the calls a test has had answered, in answer order: a controller test hands
// recordAnswer<Record> as the answer callback of the calls it makes and reads answers().

#include <vector>

namespace qztest {

inline std::vector<int>& answers() {
    static std::vector<int> list;
    return list;
}

template <class Record>
void recordAnswer(Record& record) {
    answers().push_back(record.m_Status);
}

}  // namespace qztest
