// The VICS controller's fixed tables: tuner status texts, page kinds and travel-time texts.

#include "vics/BLVicsController.h"
#include "vics/VicsPageHandler.h"
#include "vics/VicsTypeConverter.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bl::mgr::vics::BLVicsController;
using bl::mgr::vics::VicsPageHandler;
using bl::mgr::vics::VicsTypeConverter;
using qz::base::log::LEVEL_WARN;

// Status and state number their texts separately: 1 is a failure as a status but a success as a
// state, so each row names the lookup it goes through.
TEST(VicsTypeConverter, CodesGiveTheirTextsAndUnknownCodesAWarning) {
    struct Case {
        bool state;
        int code;
        const char* text;
        bool warned;
    };
    // 255 gives the same text as an unknown code but without the warning, while 254 right beside
    // it does warn.
    const Case cases[] = {
        {false, 0, "Client request succeeded", false},
        {false, 1, "Client request failed", false},
        {false, 4, "Requested is accepted and Command execution is in Progress", false},
        {false, 5, "INVALID_TYPE", true},
        {false, 254, "INVALID_TYPE", true},
        {false, 255, "INVALID_TYPE", false},
        {true, 1, "Client request succeeded", false},
        {true, 4, "Tuner Server currently off", false},
        {true, 0, "INVALID_TYPE", true},
        {true, 255, "INVALID_TYPE", false},
    };
    VicsTypeConverter converter;
    for (const Case& c : cases) {
        // One capture for each row, so that a warning logged for one code is not looked for among
        // those of another.
        qztest::LogCapture log;
        const auto code = static_cast<std::uint8_t>(c.code);
        const std::string text = c.state ? converter.getTunerStateText(code) : converter.getTunerStatusText(code);
        EXPECT_EQ(c.text, text) << c.state << " " << c.code;
        const std::string warning =
            std::string(c.state ? "Invalid state value: " : "Invalid status value: ") + std::to_string(c.code);
        // Compared for equality, so a row that expects no warning fails if one is logged.
        EXPECT_EQ(c.warned, log.contains(LEVEL_WARN, warning)) << c.state << " " << c.code;
    }
}

TEST(VicsPageHandler, KnowsSourceInterfaceKindAndUrgencyOfEachKind) {
    VicsPageHandler handler;
    struct Case {
        int kind;
        bool known;
        int source;
        bool urgent;
    };
    // Every kind from 0 to 20 has a row. The sources do not follow the numeric order: 4 and 6
    // belong to source 1, but 5 between them to source 2.
    const Case cases[] = {
        {3, true, 0, true},   {0, true, 0, false},  {1, true, 0, false},  {2, true, 0, false},
        {4, true, 1, true},   {6, true, 1, true},   {9, true, 1, false},  {11, true, 1, false},
        {15, true, 1, false}, {17, true, 2, true},  {18, true, 2, true},  {5, true, 2, true},
        {7, true, 2, false},  {8, true, 2, false},  {10, true, 2, false}, {12, true, 2, false},
        {19, true, 2, false}, {13, true, 2, false}, {20, true, 2, false}, {14, true, 2, false},
        {16, true, 2, false}, {21, false, 0, false}, {24, false, 0, false}, {25, false, 0, false},
        {-1, false, 0, false},
    };
    for (const Case& c : cases) {
        // -7 is no kind or source in the table, so an output left alone can be told from one set
        // to 0.
        std::int32_t kind = -7;
        std::int32_t source = -7;
        EXPECT_EQ(c.known, handler.getInterfaceKind(c.kind, kind)) << c.kind;
        EXPECT_EQ(c.known, handler.getSourceType(c.kind, source)) << c.kind;
        // Unknown kinds leave the caller's values.
        EXPECT_EQ(c.known ? c.kind : -7, kind) << c.kind;
        EXPECT_EQ(c.known ? c.source : -7, source) << c.kind;
        EXPECT_EQ(c.urgent, handler.isUrgentKind(c.kind)) << c.kind;
    }
}

TEST(VicsTravelTime, UnknownPartsAreLeftOutOrGiveUnknown) {
    struct Case {
        int hours;
        int minutes;
        const char* text;
    };
    // -1 stands for an unknown part. Zero hours are left out when minutes follow, and alone they
    // say nothing: {0, -1} gives the unknown text, while {0, 0} gives "0分".
    const Case cases[] = {
        {-1, -1, "不明"}, {-1, 12, "12分"}, {2, -1, "2時間"}, {0, -1, "不明"},
        {1, 5, "1時間5分"}, {0, 5, "5分"}, {0, 0, "0分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, BLVicsController::travelTimeText(c.hours, c.minutes)) << c.hours << " " << c.minutes;
}

}  // namespace
