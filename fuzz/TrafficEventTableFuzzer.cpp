// The reader of the traffic-event icon table: "TrafficEventInfos.csv" as it may be found in the
// map data (cut short, damaged, not UTF-8, quotes left open), walked once with the iterator as
// the traffic controllers do, and read again record by record from the positions it gave.
//
// Checks beyond "no crash": every record delivered has an event code above 0; the walk ends;
// reading a record again from its start gives the same record.

#include "FuzzSupport.h"

#include "config/Configuration.h"
#include "traffic/TrafficEventInfosCSVParser.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

using qz::nav::traffic::TrafficEventInfo;
using qz::nav::traffic::TrafficEventInfosCSVParser;

namespace {

bool same(const TrafficEventInfo& a, const TrafficEventInfo& b) {
    return a.eventCode == b.eventCode && a.text1 == b.text1 && a.text3 == b.text3 &&
           a.text4 == b.text4 && a.iconFile == b.iconFile && a.text6 == b.text6 &&
           a.text7 == b.text7 && a.text8 == b.text8 && a.level9 == b.level9 &&
           a.text10 == b.text10 && a.text11 == b.text11;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "traffic event table: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    const std::string directory = qzfuzz::enterWorkDirectory("fuzz_traffic_event_table");
    qz::base::config::Configuration::loadString("[mapviewer]\nti_icon_path = " + directory +
                                                "\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qzfuzz::writeFile("TrafficEventInfos.csv",
                      std::string(reinterpret_cast<const char*>(data), size));
    std::vector<TrafficEventInfo> walked;
    {
        TrafficEventInfosCSVParser parser;
        for (auto it = parser.begin(); it != parser.end(); ++it) {
            const TrafficEventInfo record = *it;
            if (record.eventCode == 0) fail("a record without an event code was delivered");
            walked.push_back(record);
            // Every record takes at least one byte of the file.
            if (walked.size() > size) fail("the walk does not end");
        }
    }
    {
        TrafficEventInfosCSVParser parser;
        std::streampos start = 0;
        std::streampos next = 0;
        std::size_t index = 0;
        while (parser.readRecord(start, next)) {
            if (index >= walked.size()) fail("more records read one by one than walked");
            const TrafficEventInfo first = parser.getCurrent();
            if (!same(first, walked[index])) fail("a record read one by one differs");
            std::streampos again = 0;
            if (!parser.readRecord(start, again) || again != next ||
                !same(parser.getCurrent(), first)) {
                fail("a record read again from its start differs");
            }
            if (next <= start) fail("the next position does not advance");
            start = next;
            ++index;
        }
        if (index != walked.size()) fail("fewer records read one by one than walked");
    }
    ::unlink("TrafficEventInfos.csv");
    return 0;
}
