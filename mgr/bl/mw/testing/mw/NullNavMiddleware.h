#pragma once

// A middleware link that does nothing, for tests of the controllers that use one: a fake
// overrides only what its test looks at.

#include "mw/IBLNavMiddleware.h"

namespace bl {
namespace mgr {
namespace mw {

class NullNavMiddleware : public IBLNavMiddleware {
public:
    void registerNavMiddlewareListener(INavMiddlewareListener*) override {}
    void unregisterNavMiddlewareListener(INavMiddlewareListener*) override {}
    void sendStateFlag(bool) override {}
    void setIPCfinished() override {}
    bool isConnected() const override { return false; }
    void setFavoriteInfo(const std::vector<FavoriteInfo>&) override {}
    void setLocalTimezone(std::int32_t) override {}
    void setGPSDatetime(std::int32_t, std::int32_t, std::int32_t) override {}
    void setCarHeadingDirection(std::int32_t) override {}
    void setWaypointName(std::int32_t, const std::string&) override {}
    void setRestoreSettingsResult(std::int32_t) override {}
    void setGuidanceInfo(std::int32_t, std::int32_t) override {}
    void sendNaviNotice() override {}
    void SetRemainingInfo(const std::vector<RemainingInfo>&) override {}
    void setVersion(const std::string&, const std::string&) override {}
    int getNaviForeBack() const override { return 0; }
};

}  // namespace mw
}  // namespace mgr
}  // namespace bl
