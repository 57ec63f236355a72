#pragma once

// The toll fees the engine calculated for routes, by route handle. The handler only collects
// them and, while a simple route's or a set of alternatives' fees are awaited, asks its
// observers whether what it has is complete; once one says so, every observer is told.
//
// Main manager's agent only, like the route controller that owns it.

#include "common/BLLogContext.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace bl {
namespace mgr {
namespace route {

struct RouteTollData {
    // 0 when the engine could not tell the fee.
    std::uint32_t fee = 0;
    std::string currency;
};

typedef std::map<std::uint32_t, RouteTollData> RouteTollDataMap;

class IBLRouteTollHandlerObserver {
public:
    // The fees of the alternative routes, or of the simple route, are complete.
    virtual void onNotifyRouteTollAlternatives() {}
    virtual void onNotifyRouteTollSimple() {}
    // Each gets its own copy of the collected fees.
    virtual bool isRouteTollAlternativesComplete(RouteTollDataMap tollData) {
        (void)tollData;
        return false;
    }
    virtual bool isRouteTollSimpleComplete(RouteTollDataMap tollData) {
        (void)tollData;
        return false;
    }

protected:
    ~IBLRouteTollHandlerObserver() = default;
};

class IBLRouteTollHandlerPublisher {
public:
    virtual void addTollHandlerObserver(IBLRouteTollHandlerObserver* observer) = 0;
    virtual void removeTollHandlerObserver(IBLRouteTollHandlerObserver* observer) = 0;

    virtual ~IBLRouteTollHandlerPublisher() = default;
};

class BLRouteTollHandler : public IBLRouteTollHandlerPublisher {
public:
    BLRouteTollHandler();
    BLRouteTollHandler(const BLRouteTollHandler&) = delete;
    BLRouteTollHandler& operator=(const BLRouteTollHandler&) = delete;

    // A null observer is ignored; one already registered is not added twice.
    void addTollHandlerObserver(IBLRouteTollHandlerObserver* observer) override;
    void removeTollHandlerObserver(IBLRouteTollHandlerObserver* observer) override;

    // The engine's fee for a route (replacing an earlier one); handle 0 is ignored.
    void addRouteTollAlternativeState(std::uint32_t routeHandle, const RouteTollData& tollData);
    // A route announced as an alternative: only checks completeness again.
    void addRouteTollAlternativeState(std::uint32_t routeHandle);
    void deleteTollData(std::uint32_t routeHandle);
    void setMultiRouteTollPending(bool pending);
    void setSimpleRouteTollPending(bool pending);

    const RouteTollDataMap& tollData() const { return m_tollData; }
    bool multiRouteTollPending() const { return m_multiRouteTollPending; }
    bool simpleRouteTollPending() const { return m_simpleRouteTollPending; }

private:
    void checkComplete();

    std::set<IBLRouteTollHandlerObserver*> m_observers;
    RouteTollDataMap m_tollData;
    bool m_multiRouteTollPending = false;
    bool m_simpleRouteTollPending = false;
    common::BLLogContext m_logContext;
};

// The fee as the arrival information shows it: no decimals, then the currency (the yen sign
// for JPY).
std::string formatTollFee(float fee, const std::string& currency);

}  // namespace route
}  // namespace mgr
}  // namespace bl
