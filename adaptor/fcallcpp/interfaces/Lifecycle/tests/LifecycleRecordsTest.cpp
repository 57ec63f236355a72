// The Lifecycle records and the shared records they hold: defaults, the values and spellings
// the wire and the controllers rely on, and conversion between the two sides.

#include "idl/convert/navigation/Lifecycle.h"
#include "idl/testing/navigation/Lifecycle.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, Lifecycle,
    RecordSides<sdk::ConfigurationInfos::SystemConfiguration,
                mgr::ConfigurationInfos::SystemConfiguration>,
    RecordSides<sdk::RouteSettings::VehicleProfile, mgr::RouteSettings::VehicleProfile>,
    RecordSides<sdk::InfoTypes::LimitedFeatureMode, mgr::InfoTypes::LimitedFeatureMode>,
    RecordSides<sdk::ConfigurationInfos::ConfigItemsGetResult,
                mgr::ConfigurationInfos::ConfigItemsGetResult>,
    RecordSides<sdk::ConfigurationInfos::RegisteredConfigItemsList,
                mgr::ConfigurationInfos::RegisteredConfigItemsList>,
    RecordSides<sdk::CommonTypes::Version, mgr::CommonTypes::Version>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

TEST(LifecycleRecords, DefaultStartConfigurationIsZeroButTheRegionIsUnknown) {
    const sdk::ConfigurationInfos::SystemConfiguration c;
    EXPECT_EQ(sdk::ConfigurationInfos::RegionType::UNKNOWN, c.regionType);
    EXPECT_EQ(255, static_cast<int>(mgr::ConfigurationInfos::SystemConfiguration().regionType));
    EXPECT_EQ(sdk::ConfigurationInfos::SoftwareVariant::EDITION_1, c.softwareVariant);
    EXPECT_EQ(0u, c.screenSize.width + c.screenSize.height);
    EXPECT_EQ(sdk::ConfigurationInfos::DisplayAspectRatio::DISPLAY_ASPECT_RATIO__15_9,
              c.screenSize.displayAspectRatio);
    EXPECT_EQ(sdk::CommonTypes::UserProfile::USER_PROFILE__ANONYMOUS, c.userProfile);
    for (sdk::InfoTypes::LanguageCode code :
         {c.hmiLanguageCode, c.sdsLanguageCode, c.trafficTextLanguageCode, c.clusterLanguageCode})
        EXPECT_EQ(sdk::InfoTypes::LanguageCode::UNKNOWN, code);
    EXPECT_TRUE(c.hmiLanguageCodeAsString.empty() && c.clusterLanguageCodeAsString.empty() &&
                c.navigationUnitIdentifier.empty() && c.genericConfiguration.empty());
    EXPECT_EQ(sdk::ConfigurationInfos::VehicleType::UNKNOWN, c.vehicleType);
    EXPECT_EQ(sdk::ConfigurationInfos::VehicleBrandType::UNKNOWN, c.vehicleBrandType);
    EXPECT_FALSE(c.limitedFeatureMode.isActive);
    EXPECT_TRUE(c.limitedFeatureMode.requiredFeatures.empty());
    EXPECT_EQ(sdk::RouteSettings::OptionRoofLoad::USE_NO_ROOFLOAD,
              c.defaultVehicleProfile.optionRoofLoad);
    EXPECT_EQ(0.0, c.defaultPosition.latitude + c.defaultPositionHeading);
    EXPECT_EQ(0, c.displayTimeOffset);
    EXPECT_FALSE(c.implicitMapViewCreationFlag || c.isTrafficRegion);
}

TEST(LifecycleRecords, EnumeratorValuesAreThoseOfTheInterface) {
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    using namespace sdk;
#define QZ_CASE(e, v) {#e, static_cast<long long>(e), v}
    const Case cases[] = {
        QZ_CASE(ConfigurationInfos::RegionType::USA, 0),
        QZ_CASE(ConfigurationInfos::RegionType::OTH_KOR, 27),
        QZ_CASE(ConfigurationInfos::RegionType::UNKNOWN, 255),
        QZ_CASE(RouteSettings::OptionRoofLoad::USE_ROOFLOAD_SMALL, 33),
        QZ_CASE(RouteSettings::OptionRoofLoad::USE_ROOFLOAD_LARGE, 100),
        QZ_CASE(RouteSettings::OptionTrailer::USE_TRAILER_MID, 66),
        QZ_CASE(RouteSettings::OptionCargoType::CORROSIVE_SUBSTANCES, 11),
        QZ_CASE(RouteSettings::OptionVehicleType::FARM, 13),
        QZ_CASE(InfoTypes::LanguageCode::BULGARIEN, 3),
        QZ_CASE(InfoTypes::LanguageCode::ENGLISH_US, 15),
        QZ_CASE(InfoTypes::LanguageCode::VIETNAMESE, 54),
        QZ_CASE(InfoTypes::LanguageCode::UNUSED, 56),
        QZ_CASE(InfoTypes::DistanceUnit::YARD, 4),
        QZ_CASE(ConfigurationInfos::SystemState::MMI_STANDBY_RESCTRICTED, 16),
        QZ_CASE(ConfigurationInfos::SystemState::MMI_STANDBY_CUSTOMER_SWDL, 20),
        QZ_CASE(ConfigurationInfos::SystemState::STATE_MAX, 24),
        QZ_CASE(ConfigurationInfos::VehicleType::VEHICLE_CODE_29, 29),
        QZ_CASE(ConfigurationInfos::VehicleBrandType::BRAND_9, 9),
        QZ_CASE(ConfigurationInfos::DateFormat::YYYY_MM_DD_KOR, 9),
        QZ_CASE(ConfigurationInfos::TimeFormat::_24HOUR, 2),
        QZ_CASE(ConfigurationInfos::SettingsGroup::KPVOREL_SOUND_AND_WARNING, 3),
        QZ_CASE(ConfigurationInfos::VehicleFuelType::FUEL_TYPE_ERROR, 8),
        QZ_CASE(ConfigurationInfos::VehicleModeType::BATTERY_ELECTRIC_VEHICLE_BEV, 7),
        QZ_CASE(ConfigurationInfos::ConfigResultCode::UNKNOWN_GROUP_NAME, 3),
        QZ_CASE(ConfigurationInfos::Market::RUSSIA, 2),
        QZ_CASE(WindowInfoTypes::WindowMode::WINDOWMODE_BOTTOM_HIDDEN, 3),
        QZ_CASE(CommonTypes::UserProfile::USER_PROFILE__5, 5),
        QZ_CASE(LifecycleTypes::StateOfOperationEnum::NAVDATA_RECOVERY, 5),
    };
#undef QZ_CASE
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
}

// The state of operation is named inside both interface classes as well.
static_assert(std::is_same<sdk::detail::ILifecycle::StateOfOperationEnum,
                           sdk::LifecycleTypes::StateOfOperationEnum>::value, "");
static_assert(std::is_same<mgr::Lifecycle::StateOfOperationEnum,
                           mgr::LifecycleTypes::StateOfOperationEnum>::value, "");

// The start configuration keeps the four texts before the four codes; the language call pairs
// each text with its code. The printers show the fields in declaration order.
TEST(LifecycleRecords, LanguageFieldsKeepTheirOwnOrderInEachRecord) {
    auto order = [](const std::string& text, const char* first, const char* second) {
        return text.find(first) < text.find(second) && text.find(second) != std::string::npos;
    };
    std::ostringstream configuration;
    PrintTo(mgr::ConfigurationInfos::SystemConfiguration(), &configuration);
    EXPECT_TRUE(order(configuration.str(), "clusterLanguageCodeAsString=", "hmiLanguageCode="))
        << configuration.str();
    std::ostringstream language;
    PrintTo(mgr::Lifecycle::SetLanguageArg(), &language);
    EXPECT_TRUE(order(language.str(), "languageCodeHMI=", "languageCodeSDSAsString="))
        << language.str();
}

TEST(LifecycleRecords, ValuesOutsideTheEnumerationsAndEmptyListsAreCarried) {
    sdk::ConfigurationInfos::SystemConfiguration c;
    c.regionType = static_cast<sdk::ConfigurationInfos::RegionType>(28);
    c.defaultVehicleProfile.optionTrailer = static_cast<sdk::RouteSettings::OptionTrailer>(1);
    c.limitedFeatureMode.requiredFeatures = {
        static_cast<sdk::InfoTypes::RequiredFeature>(-1),
        sdk::InfoTypes::RequiredFeature::ROUTE_GUIDANCE};
    const mgr::ConfigurationInfos::SystemConfiguration m = toMgr(c);
    EXPECT_EQ(28, static_cast<int>(m.regionType));
    EXPECT_EQ(1, static_cast<int>(m.defaultVehicleProfile.optionTrailer));
    ASSERT_EQ(2u, m.limitedFeatureMode.requiredFeatures.size());
    EXPECT_EQ(-1, static_cast<int>(m.limitedFeatureMode.requiredFeatures[0]));
    EXPECT_EQ(c, toSdk(m));

    sdk::ConfigurationInfos::RegisteredConfigItemsList list;
    list.registeredConfigItemsList.resize(3);
    list.registeredConfigItemsList[2].configItemType =
        sdk::ConfigurationInfos::ConfigItemType::PUBLIC;
    const mgr::ConfigurationInfos::RegisteredConfigItemsList converted = toMgr(list);
    ASSERT_EQ(3u, converted.registeredConfigItemsList.size());
    EXPECT_TRUE(converted.registeredConfigItemsList[2].configItemGroupNames.empty());
    EXPECT_EQ(mgr::ConfigurationInfos::ConfigItemType::PUBLIC,
              converted.registeredConfigItemsList[2].configItemType);
}

}  // namespace
