#pragma once

// The fixed numbers of calculations of several routes: how many routes a MULTIPLE and an
// ALTERNATIVE calculation make, the order of the criteria of a MULTIPLE one, the route code
// each criterion's route is listed with, and the HMI's route criteria as the engine's cost
// models and back (the mapping itself lives with the BL route, which builds the engine's
// waypoints from it).

#include "common/BLLogContext.h"
#include "common/BLRoute.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

class BLRouteCalculateOption {
public:
    // Route criteria as the HMI names them.
    enum Criterion : std::int32_t { ECONOMIC = 0, FAST = 1, SHORT = 2, AUTONOMOUS = 3 };

    static const BLRouteCalculateOption& getInstance() {
        static const BLRouteCalculateOption* instance = new BLRouteCalculateOption();
        return *instance;
    }

    std::int32_t getNumberOfMultipleRoutes() const { return m_numberOfMultipleRoutes; }
    // The main route and its alternatives: SetNumberOfAlternatives asks for one less.
    std::int32_t getNumberOfAlternativeRoutes() const { return m_numberOfAlternativeRoutes; }
    void getSortedCostModels(std::vector<std::int32_t>& criteria) const {
        criteria = {FAST, SHORT, ECONOMIC, AUTONOMOUS};
    }
    // A cost model and its options for a criterion; the options are emptied first, and a
    // criterion outside the four leaves the cost model as it is. AUTONOMOUS is FAST with the
    // option pair {403, 371}.
    typedef common::BLRoute::EngineRouteOptions CostModelOptions;
    void criterionToCostModel(std::int32_t criterion, std::int32_t& costModel,
                              CostModelOptions& options) const {
        common::BLRoute::toEngineRouteCriterion(criterion, costModel, options);
    }
    // The way back; a cost model outside the three is ECONOMIC.
    void costModelToCriterion(std::int32_t costModel, const CostModelOptions& options,
                              std::int32_t& criterion) const {
        common::BLRoute::fromEngineRouteCriterion(costModel, options, criterion);
    }
    // The cost model alone: FAST for every criterion but ECONOMIC and SHORT.
    std::int32_t criterionToCostModelWithoutOptions(std::int32_t criterion) const {
        return static_cast<std::int32_t>(common::BLRoute::calculationModeFor(criterion));
    }
    // Leaves code as it is for a criterion outside the four.
    void criterionToRouteCode(std::int32_t criterion, std::int32_t& code) const {
        switch (criterion) {
            case ECONOMIC: code = 1; break;
            case FAST: code = 4; break;
            case SHORT: code = 2; break;
            case AUTONOMOUS: code = 3; break;
            default: break;
        }
    }

private:
    BLRouteCalculateOption() : m_logContext(typeid(BLRouteCalculateOption)) {}

    common::BLLogContext m_logContext;
    const std::int32_t m_numberOfMultipleRoutes = 4;
    const std::int32_t m_numberOfAlternativeRoutes = 4;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
