/*
 * Checks that the utility is a single shared object that hands back the configuration provider it
 * was given, and that asking it for a vehicle identifier yields an empty string and a fixed
 * sequence of log lines.
 */
#include "lifecycle/CcfUtility.h"

#include "ConfigurationTestSupport.h"

namespace lcconfigtest {
namespace {

using bl::mgr::lcm::CcfUtility;

TEST(CcfUtilityTest, OneInstanceKeepsTheProviderAndHasNoVehicleIdentifier) {
    qztest::LogCapture log;
    CcfUtility& first = CcfUtility::getInstance();
    EXPECT_EQ(&first, &CcfUtility::getInstance());

    RecordingProvider provider;
    first.setConfigurationProvider(&provider);
    EXPECT_EQ(CcfUtility::getInstance().getConfigurationProvider(), &provider);
    // The shared instance outlives this local provider, so the pointer is taken back before it
    // would dangle.
    first.setConfigurationProvider(nullptr);

    EXPECT_EQ(first.getVehicleIdentifier(), "");
    const std::vector<qztest::LogLine> lines = log.lines();
    std::vector<std::pair<int, std::string>> ccf;
    for (const qztest::LogLine& line : lines) {
        // Only the utility's own context counts, so lines logged by others cannot disturb the
        // exact comparison of levels, texts and order.
        if (line.m_Context == "bl::mgr::lcm::CcfUtility") ccf.emplace_back(line.m_Level, line.m_Text);
    }
    EXPECT_EQ(ccf, (std::vector<std::pair<int, std::string>>{
                       {LEVEL_DEBUG, "CcfUtility::getVehicleIdentifier IN"},
                       {LEVEL_WARN, "CcfUtility::getVehicleIdentifier - not supported platform"},
                       {LEVEL_DEBUG, "CcfUtility::getVehicleIdentifier OUT result: "},
                   }));
}

}  // namespace
}  // namespace lcconfigtest
