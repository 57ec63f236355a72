// The NavDataUpdate records: defaults (three enumerations start at 1), values outside the
// enumerations carried unchanged, and conversion between the two sides.

#include "idl/convert/navigation/NavDataUpdate.h"
#include "idl/testing/navigation/NavDataUpdate.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, NavDataUpdate,
    RecordSides<sdk::NavDataUpdateInfos::NavDataUpdateOverviewInfo, mgr::NavDataUpdateInfos::NavDataUpdateOverviewInfo>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataUpdateInfoItem, mgr::NavDataUpdateInfos::NavDataUpdateInfoItem>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataUpdateInfos, mgr::NavDataUpdateInfos::NavDataUpdateInfos>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataDeviceStatusInfo, mgr::NavDataUpdateInfos::NavDataDeviceStatusInfo>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataDeviceInfos, mgr::NavDataUpdateInfos::NavDataDeviceInfos>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataUpdateStatus, mgr::NavDataUpdateInfos::NavDataUpdateStatus>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataCompatibilityInfo, mgr::NavDataUpdateInfos::NavDataCompatibilityInfo>,
    RecordSides<sdk::NavDataUpdateInfos::NavDataUpdateSelection, mgr::NavDataUpdateInfos::NavDataUpdateSelection>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

TEST(NavDataUpdateRecords, StatusesStartWhereTheirEnumerationsStart) {
    using N = mgr::NavDataUpdate;
    namespace I = mgr::NavDataUpdateInfos;
    EXPECT_EQ(I::CompatibilityState::COMPATIBLE, N::NavDataCompatibilityInfoStatus().navDataCompatibilityInfo.compatibilityState);
    EXPECT_EQ(1, static_cast<int>(I::CompatibilityState::COMPATIBLE));
    EXPECT_EQ(I::ZTDBUpdateInfo::ZTDBU_INFO_NOFILE, N::ZTDBUpdateInfosStatus().updateInfo);
    EXPECT_EQ(1, static_cast<int>(N::ZTDBUpdateInfosStatus().updateInfo));
    const N::ZTDBUpdateProgressStatus progress;
    EXPECT_EQ(I::ZTDBUpdateStatus::ZTDBU_STATUS_INSTALLING, progress.updateStatus);
    EXPECT_EQ(0, progress.Percent);
    EXPECT_EQ(I::NavDataUpdateUSBDeviceStatus::SUCCESS,
              N::PreparedUSBUpdateDeviceResultStatus().navDataUpdateUSBDeviceStatus);
    const I::NavDataUpdateStatus status;
    EXPECT_EQ(I::DataUpdateStatus::IDLE, status.dataUpdateStatus);
    EXPECT_EQ(I::ScomoComponent::UNKNOWN, status.scomoComponent);
    EXPECT_FALSE(status.estimatedTotalInstallTimeValid || status.estimatedInstallPhaseTimeValid ||
                 status.remainingSecondsValid);
    EXPECT_EQ(sdk::NavDataUpdateInfos::CompatibilityState::COMPATIBLE,
              sdk::NavDataUpdateInfos::NavDataCompatibilityInfo().compatibilityState);
}

// Values no enumerator names, and a remaining time whose flag is off, pass both ways unchanged.
TEST(NavDataUpdateRecords, UnnamedValuesAndUnflaggedOptionalsPassUnchanged) {
    sdk::NavDataUpdateInfos::NavDataUpdateStatus status;
    status.dataUpdateStatus = static_cast<sdk::NavDataUpdateInfos::DataUpdateStatus>(31);
    status.remainingSeconds = 90;
    status.remainingSecondsValid = false;
    mgr::NavDataUpdateInfos::NavDataUpdateStatus there;
    toMgr(status, there);
    EXPECT_EQ(31, static_cast<int>(there.dataUpdateStatus));
    EXPECT_EQ(90u, there.remainingSeconds);
    EXPECT_FALSE(there.remainingSecondsValid);
    sdk::NavDataUpdateInfos::NavDataDeviceStatusInfo device;
    device.deviceType = static_cast<sdk::NavDataUpdateInfos::NavDataDeviceType>(7);
    mgr::NavDataUpdateInfos::NavDataDeviceStatusInfo deviceThere;
    toMgr(device, deviceThere);
    EXPECT_EQ(7, static_cast<int>(deviceThere.deviceType));
    mgr::NavDataUpdate::RequestAvailableUpdatesListArg list;
    list.nbrOfElements = -5;
    EXPECT_EQ(-5, list.nbrOfElements);
}

}  // namespace
