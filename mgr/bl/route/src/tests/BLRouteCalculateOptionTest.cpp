// The calculation option's fixed numbers and its translations of route criteria into the
// engine's cost models, route codes and back.

#include "route/BLRouteCalculateOption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using bl::mgr::route::BLRouteCalculateOption;
using Options = BLRouteCalculateOption::CostModelOptions;

// The cases below use -1 and 4 as criteria outside these four, so a new criterion with either
// value would break them.
constexpr std::int32_t ECONOMIC = BLRouteCalculateOption::ECONOMIC;
constexpr std::int32_t FAST = BLRouteCalculateOption::FAST;
constexpr std::int32_t SHORT = BLRouteCalculateOption::SHORT;
constexpr std::int32_t AUTONOMOUS = BLRouteCalculateOption::AUTONOMOUS;

// Hands out the one shared instance by const reference, so no test can change it through this
// helper for the tests after it.
const BLRouteCalculateOption& option() { return BLRouteCalculateOption::getInstance(); }

TEST(RouteCalculateOption, CriteriaBecomeCostModelsWithTheirOptions) {
    struct Case {
        std::int32_t criterion;
        std::int32_t costModel;  // 7: left as it was
        Options options;
        std::int32_t alone;      // without options
        std::int32_t routeCode;  // 5: left as it was
    };
    // FAST and AUTONOMOUS share cost model 352; only the pair 403, 371 tells them apart.
    const std::vector<Case> cases = {
        {ECONOMIC, 354, {}, 354, 1},
        {FAST, 352, {}, 352, 4},
        {SHORT, 353, {}, 353, 2},
        {AUTONOMOUS, 352, {{403, 371}}, 352, 3},
        // Outside the four: the outputs stay, the options are still emptied.
        {4, 7, {}, 352, 5},
        {-1, 7, {}, 352, 5},
    };
    for (const Case& c : cases) {
        // 7 is none of the expected cost models, so an output left alone can be told from one
        // written.
        std::int32_t costModel = 7;
        // Stale entries go in on purpose: FAST must end with none, and AUTONOMOUS with 403, 371
        // alone, the pair 1, 2 gone.
        Options options = {{1, 2}, {403, 371}};
        option().criterionToCostModel(c.criterion, costModel, options);
        EXPECT_EQ(costModel, c.costModel) << c.criterion;
        EXPECT_EQ(options, c.options) << c.criterion;
        // This variant has no output to leave alone, so criteria 4 and -1 fall back to 352, the
        // model of FAST.
        EXPECT_EQ(option().criterionToCostModelWithoutOptions(c.criterion), c.alone) << c.criterion;
        std::int32_t code = 5;
        option().criterionToRouteCode(c.criterion, code);
        EXPECT_EQ(code, c.routeCode) << c.criterion;
    }
}

TEST(RouteCalculateOption, CostModelsBecomeCriteria) {
    struct Case {
        std::int32_t costModel;
        Options options;
        std::int32_t criterion;
    };
    // With 352 both halves of the pair count: 371, 403 swapped or 403 with 1 still means FAST,
    // while unrelated pairs beside the right one do no harm. 353 and 354 ignore the options.
    const std::vector<Case> cases = {
        {352, {}, FAST},
        {352, {{403, 371}}, AUTONOMOUS},
        {352, {{371, 403}}, FAST},
        {352, {{1, 2}, {403, 371}}, AUTONOMOUS},
        {352, {{403, 1}}, FAST},
        {353, {{403, 371}}, SHORT},
        {354, {}, ECONOMIC},
        {354, {{403, 371}}, ECONOMIC},
        // Any id the engine does not name a criterion with.
        {0, {}, ECONOMIC},
        {355, {}, ECONOMIC},
        {-352, {{403, 371}}, ECONOMIC},
    };
    for (const Case& c : cases) {
        // Unlike the other direction, an unknown id must overwrite the output: 355 turns -1 into
        // ECONOMIC.
        std::int32_t criterion = -1;
        option().costModelToCriterion(c.costModel, c.options, criterion);
        EXPECT_EQ(criterion, c.criterion) << c.costModel << " with " << c.options.size() << " options";
    }
    // Every criterion comes back from its own cost model.
    for (std::int32_t criterion : {ECONOMIC, FAST, SHORT, AUTONOMOUS}) {
        std::int32_t costModel = 0;
        Options options;
        option().criterionToCostModel(criterion, costModel, options);
        std::int32_t back = -1;
        // The options have to travel with the cost model; without them AUTONOMOUS would come back
        // as FAST.
        option().costModelToCriterion(costModel, options, back);
        EXPECT_EQ(back, criterion);
    }
}

TEST(RouteCalculateOption, SetsOfRoutesHaveFixedSizesAndCriteriaOrder) {
    EXPECT_EQ(option().getNumberOfMultipleRoutes(), 4);
    EXPECT_EQ(option().getNumberOfAlternativeRoutes(), 4);
    // A duplicate, a value that is no criterion and only three entries: the result is the fixed
    // list of four, so the input is replaced and not sorted.
    std::vector<std::int32_t> criteria = {SHORT, SHORT, 9};
    option().getSortedCostModels(criteria);
    EXPECT_EQ(criteria, (std::vector<std::int32_t>{FAST, SHORT, ECONOMIC, AUTONOMOUS}));
    EXPECT_EQ(&option(), &BLRouteCalculateOption::getInstance());
}

}  // namespace
