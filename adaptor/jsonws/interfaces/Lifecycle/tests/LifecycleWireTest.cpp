// Lifecycle on the JSON wire, checked against texts and name tables written down from the
// interface's JSON documentation: every enumerator travels by its wire name (which differs from
// the C++ name for the software variant and the vehicle model), and the records carry their
// keys as peers expect them.

#include "idl/jsonws/navigation/Lifecycle.h"
#include "WireNames.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Beyond the shared checks, the sdk value writes as the name too, and a name with a blank reads
// as nothing.
template <class Mgr, class Sdk>
void expectStrictWireNames(wirenames::Names names) {
    wirenames::expectWireNames<Mgr, Sdk>(names);
    for (const auto& entry : names) {
        SCOPED_TRACE(entry.first);
        const Json::Value name(entry.first);
        Json::Value written;
        ASSERT_TRUE(toJson(written, static_cast<Sdk>(entry.second)));
        EXPECT_EQ(name, written);
        Mgr m{};
        EXPECT_FALSE(fromJson(Json::Value(std::string(entry.first) + " "), m));
    }
}

#define STRICT_ENUM(T, ...) WIRE_ENUM_OF(expectStrictWireNames, mgr::T, sdk::T, T, __VA_ARGS__)

const wirenames::WireEnum kEnums[] = {
    STRICT_ENUM(ConfigurationInfos::SoftwareVariant, {{"SW_VARIANT_0", 0}, {"SW_VARIANT_1", 1}, {"SW_VARIANT_2", 2}}),
    STRICT_ENUM(ConfigurationInfos::DisplayAspectRatio, {{"DISPLAY_ASPECT_RATIO__15_9", 0}, {"DISPLAY_ASPECT_RATIO__17_9", 1}}),
    STRICT_ENUM(CommonTypes::UserProfile, {{"USER_PROFILE__ANONYMOUS", 0}, {"USER_PROFILE__1", 1}, {"USER_PROFILE__2", 2}, {"USER_PROFILE__3", 3}, {"USER_PROFILE__4", 4}, {"USER_PROFILE__5", 5}}),
    STRICT_ENUM(InfoTypes::LanguageCode, {{"UNKNOWN", 0}, {"ALBANESE", 1}, {"ARABIC", 2}, {"BULGARIEN", 3}, {"CHINESE_CANTONESE_SIMPLIFIED_CHINESE_CHARACTER", 4}, {"CHINESE_CANTONESE_TRADITIONAL_CHINESE_CHARACTER", 5}, {"CHINESE_MANDARIN_SIMPLIFIED_CHINESE_CHARACTER", 6}, {"CROATIAN", 7}, {"CZECH", 8}, {"DANISH", 9}, {"DUTCH", 10}, {"ENGLISH_AUSTRALIAN", 11}, {"ENGLISH_CANADIAN", 12}, {"ENGLISH_INDIA", 13}, {"ENGLISH_UK", 14}, {"ENGLISH_US", 15}, {"ENGLISH_US_FOR_JPN", 16}, {"ENGLISH_US_FOR_PRC", 17}, {"ESTONIAN", 18}, {"FINNISH", 19}, {"FLEMISH", 20}, {"FRENCH", 21}, {"FRENCH_CANADIAN", 22}, {"GERMAN", 23}, {"GREEK", 24}, {"HEBREW", 25}, {"HINDI", 26}, {"HUNGARIAN", 27}, {"INDONESIAN", 28}, {"ITALIAN", 29}, {"JAPANESE", 30}, {"KOREAN", 31}, {"LATVIAN", 32}, {"LITHUANIAN", 33}, {"MALAY", 34}, {"NORWEGIAN", 35}, {"PERSIAN_FARSI_IRANIAN", 36}, {"PHILIPPINES", 37}, {"POLISH", 38}, {"PORTUGUESE", 39}, {"PORTUGUESE_BRAZILIAN", 40}, {"ROMANIAN", 41}, {"RUSSIAN", 42}, {"SERBIAN", 43}, {"SLOVAKIAN", 44}, {"SLOVENIAN", 45}, {"SPANISH", 46}, {"SPANISH_LATIN_AMERICAN", 47}, {"SPANISH_MEXICAN", 48}, {"SWEDISH", 49}, {"TAIWANESE", 50}, {"THAI", 51}, {"TURKISH", 52}, {"UKRAINIAN", 53}, {"VIETNAMESE", 54}, {"UNSUPPORTED", 55}, {"UNUSED", 56}}),
    STRICT_ENUM(ConfigurationInfos::DistanceUnitSystem, {{"METRIC", 0}, {"IMPERIAL", 1}, {"BRITISH_IMPERIAL", 2}}),
    STRICT_ENUM(ConfigurationInfos::DateFormat, {{"UNSET", 0}, {"DD_MM_YYYY_SLASH", 1}, {"MM_DD_YYYY_SLASH", 2}, {"YYYY_MM_DD_SLASH", 3}, {"DD_MM_YYYY_DASH", 4}, {"MM_DD_YYYY_DASH", 5}, {"YYYY_MM_DD_DASH", 6}, {"DD_MM_YYYY_DOT", 7}, {"YYYY_MM_DD_JPN", 8}, {"YYYY_MM_DD_KOR", 9}}),
    STRICT_ENUM(ConfigurationInfos::TimeFormat, {{"UNSET", 0}, {"_12HOUR", 1}, {"_24HOUR", 2}}),
    STRICT_ENUM(ConfigurationInfos::RegionType, {{"USA", 0}, {"CAN", 1}, {"MEX", 2}, {"UK", 3}, {"TKY", 4}, {"RUS", 5}, {"OTH_EUR", 6}, {"PRC", 7}, {"TWN", 8}, {"HKG_MACAU", 9}, {"GCC", 10}, {"EGP", 11}, {"ASR_NZR", 12}, {"BRA", 13}, {"AGT", 14}, {"OTH_LAC", 15}, {"SAF", 16}, {"THI", 17}, {"SGP", 18}, {"MLY", 19}, {"BRN", 20}, {"INN", 21}, {"VNM", 22}, {"PHL", 23}, {"IND", 24}, {"JPN", 25}, {"KOR", 26}, {"OTH_KOR", 27}, {"UNKNOWN", 255}}),
    STRICT_ENUM(ConfigurationInfos::VehicleType, {{"UNKNOWN", 0}, {"VEHICLE_MODEL_01", 1}, {"VEHICLE_MODEL_02", 2}, {"VEHICLE_MODEL_03", 3}, {"VEHICLE_MODEL_04", 4}, {"VEHICLE_MODEL_05", 5}, {"VEHICLE_MODEL_06", 6}, {"VEHICLE_MODEL_07", 7}, {"VEHICLE_MODEL_08", 8}, {"VEHICLE_MODEL_09", 9}, {"VEHICLE_MODEL_10", 10}, {"VEHICLE_MODEL_11", 11}, {"VEHICLE_MODEL_12", 12}, {"VEHICLE_MODEL_13", 13}, {"VEHICLE_MODEL_14", 14}, {"VEHICLE_MODEL_15", 15}, {"VEHICLE_MODEL_16", 16}, {"VEHICLE_MODEL_17", 17}, {"VEHICLE_MODEL_18", 18}, {"VEHICLE_MODEL_19", 19}, {"VEHICLE_MODEL_20", 20}, {"VEHICLE_MODEL_21", 21}, {"VEHICLE_MODEL_22", 22}, {"VEHICLE_MODEL_23", 23}, {"VEHICLE_MODEL_24", 24}, {"VEHICLE_MODEL_25", 25}, {"VEHICLE_MODEL_26", 26}, {"VEHICLE_MODEL_27", 27}, {"VEHICLE_MODEL_28", 28}, {"VEHICLE_MODEL_29", 29}}),
    STRICT_ENUM(ConfigurationInfos::VehicleBrandType, {{"UNKNOWN", 0}, {"BRAND_1", 1}, {"BRAND_2", 2}, {"BRAND_3", 3}, {"BRAND_4", 4}, {"BRAND_5", 5}, {"BRAND_6", 6}, {"BRAND_7", 7}, {"BRAND_8", 8}, {"BRAND_9", 9}}),
    STRICT_ENUM(InfoTypes::RequiredFeature, {{"MAP_DISPLAY", 0}, {"LOCATION_INPUT", 1}, {"ROUTE_GUIDANCE", 2}}),
    STRICT_ENUM(ConfigurationInfos::LightMode, {{"DAY", 0}, {"NIGHT", 1}}),
    STRICT_ENUM(RouteSettings::OptionVehicleType, {{"PASSENGER_CAR", 0}, {"TRUCK", 1}, {"BUS", 2}, {"RESIDENT", 3}, {"HEAVYDUTY", 4}, {"PUBLIC_BUS", 5}, {"PRIVATE_BUS", 6}, {"EMERGENCY", 7}, {"TAXI", 8}, {"MILITARY", 9}, {"MOTORCYCLE", 10}, {"MOPED", 11}, {"BIKE", 12}, {"FARM", 13}}),
    STRICT_ENUM(RouteSettings::OptionRoofLoad, {{"USE_NO_ROOFLOAD", 0}, {"USE_ROOFLOAD_SMALL", 33}, {"USE_ROOFLOAD_MID", 66}, {"USE_ROOFLOAD_LARGE", 100}}),
    STRICT_ENUM(RouteSettings::OptionTrailer, {{"USE_NO_TRAILER", 0}, {"USE_TRAILER_SMALL", 33}, {"USE_TRAILER_MID", 66}, {"USE_TRAILER_LARGE", 100}}),
    STRICT_ENUM(RouteSettings::OptionCargoType, {{"WATER_POLLUTING", 0}, {"EXPLOSIVE", 1}, {"OTHER_DANGEROUS_GOODS", 2}, {"NO_LOAD", 3}, {"SPECIAL_LOAD", 4}, {"GASSES", 5}, {"FLAMMABLE_LIQUIDS", 6}, {"FLAMMABLE_SOLIDS", 7}, {"OXIDIZERS_AND_ORGANIC_PEROXIDES", 8}, {"TOXIC_AND_INFECTIOUS_SUBSTANCES", 9}, {"RADIOACTIVE_SUBSTANCES", 10}, {"CORROSIVE_SUBSTANCES", 11}}),
    STRICT_ENUM(ConfigurationInfos::SystemPowerMode, {{"IGNITION_ON", 0}, {"IGNITION_OFF", 1}}),
    STRICT_ENUM(ConfigurationInfos::SystemType, {{"UNKNOWN", 0}, {"ENTRY", 1}, {"ENTRY_ACCESS", 2}, {"MID", 3}}),
    STRICT_ENUM(ConfigurationInfos::TcuStatus, {{"UNKNOWN", 0}, {"WITHOUT_TCU", 1}, {"WITH_TCU", 2}}),
    STRICT_ENUM(ConfigurationInfos::SystemState, {{"BACKGROUND", 0}, {"PREPARE_SHUTDOWN", 1}, {"SHUTDOWN", 2}, {"SUSPEND", 3}, {"STANDBY", 4}, {"OFF", 5}, {"DOWNLOAD", 6}, {"ON", 7}, {"DOOR_OPEN", 8}, {"IGNITION", 9}, {"DIAGNOSIS", 10}, {"PROFILE", 11}, {"MMI_STANDBY_PWR_SAVE_1", 12}, {"MMI_STANDBY_PWR_SAVE_2", 13}, {"MMI_STANDBY", 14}, {"MMI_ON", 15}, {"MMI_STANDBY_RESCTRICTED", 16}, {"MMI_ON_DIAG", 17}, {"MMI_ON_TEL", 18}, {"MMI_ON_SWDL", 19}, {"MMI_STANDBY_CUSTOMER_SWDL", 20}, {"MMI_STANDBY_PWR_SAVE", 21}, {"OVER_TMP", 22}, {"SAFE", 23}, {"STATE_MAX", 24}}),
    STRICT_ENUM(ConfigurationInfos::TimeZoneAndDSTConsideration, {{"NOT_REQUIRED", 0}, {"REQUIRED", 1}}),
    STRICT_ENUM(ConfigurationInfos::RestoreType, {{"USER_DATA", 0}, {"ALL", 1}}),
    STRICT_ENUM(ConfigurationInfos::UserProfileGroup, {{"CURRENT_USER", 0}, {"ALL_USERS", 1}}),
    STRICT_ENUM(ConfigurationInfos::SettingsGroup, {{"ALL", 0}, {"KPVOREL_ROUTE", 1}, {"KPVOREL_MAP", 2}, {"KPVOREL_SOUND_AND_WARNING", 3}}),
    STRICT_ENUM(ConfigurationInfos::VehicleFuelType, {{"NOT_SUPPORTED", 0}, {"PETROL", 1}, {"DIESEL", 2}, {"GAS_HYBRID", 3}, {"FLEX_FUEL_ETHANOL", 4}, {"ETHANOL_FUEL_CAPABILITY", 5}, {"LPG_FUEL_CAPABILITY", 6}, {"ELECTRIC_POWERED", 7}, {"FUEL_TYPE_ERROR", 8}}),
    STRICT_ENUM(ConfigurationInfos::VehicleModeType, {{"NOT_SUPPORTED", 0}, {"NORMAL_VEHICLE", 1}, {"MANUAL_TRANSMISSION_STOP_START", 2}, {"MILD_HYBRID_MHEV", 3}, {"FULL_HYBRID_CIMG", 4}, {"AUTO_TRANSMISSION_STOP_START", 5}, {"PLUG_IN_HYBRID_PHEV", 6}, {"BATTERY_ELECTRIC_VEHICLE_BEV", 7}, {"MODE_TYPE_ERROR", 8}}),
    STRICT_ENUM(ConfigurationInfos::Market, {{"UNKNOWN", 0}, {"VIETNAM", 1}, {"RUSSIA", 2}}),
    STRICT_ENUM(ConfigurationInfos::ConfigResultCode, {{"UNKNOWN", 0}, {"SUCCESS", 1}, {"FAILED", 2}, {"UNKNOWN_GROUP_NAME", 3}}),
    STRICT_ENUM(ConfigurationInfos::ConfigItemType, {{"UNKNOWN", 0}, {"PRIVATE", 1}, {"PUBLIC", 2}}),
    STRICT_ENUM(WindowInfoTypes::WindowId, {{"WINDOWID_MAIN", 0}, {"WINDOWID_CLUSTER", 1}}),
    STRICT_ENUM(WindowInfoTypes::WindowMode, {{"WINDOWMODE_FULL_SCREEN", 0}, {"WINDOWMODE_TOP_HALF", 1}, {"WINDOWMODE_BOTTOM_HALF", 2}, {"WINDOWMODE_BOTTOM_HIDDEN", 3}}),
    STRICT_ENUM(LifecycleTypes::StateOfOperationEnum, {{"UNKNOWN", 0}, {"STOPPED", 1}, {"STARTED", 2}, {"NAVDATAUPDATE_STARTED", 3}, {"NAVDATAUPDATE_FINISHED", 4}, {"NAVDATA_RECOVERY", 5}}),
};

TEST(LifecycleWire, EveryEnumerationTravelsByItsWireNames) {
    for (const auto& e : kEnums) {
        SCOPED_TRACE(e.type);
        e.check();
    }
}

TEST(LifecycleWire, SoftwareVariantAndVehicleModelSpeakTheirWireNamesOnly) {
    mgr::ConfigurationInfos::SoftwareVariant variant{};
    EXPECT_FALSE(fromJson(Json::Value("EDITION_1"), variant));
    ASSERT_TRUE(fromJson(Json::Value("SW_VARIANT_2"), variant));
    EXPECT_EQ(mgr::ConfigurationInfos::SoftwareVariant::EDITION_3, variant);
    mgr::ConfigurationInfos::VehicleType vehicle{};
    EXPECT_FALSE(fromJson(Json::Value("VEHICLE_CODE_07"), vehicle));
    ASSERT_TRUE(fromJson(Json::Value("VEHICLE_MODEL_07"), vehicle));
    EXPECT_EQ(mgr::ConfigurationInfos::VehicleType::VEHICLE_CODE_07, vehicle);
}

// The default configuration as the "args" of Initialize carry it.
const char* const kDefaultConfiguration = R"({"configurationInfos": {
    "softwareVariant": "SW_VARIANT_0",
    "screenSize": {"width": 0, "height": 0, "displayAspectRatio": "DISPLAY_ASPECT_RATIO__15_9"},
    "userProfile": "USER_PROFILE__ANONYMOUS",
    "hmiLanguageCodeAsString": "", "sdsLanguageCodeAsString": "",
    "trafficTextLanguageCodeAsString": "", "clusterLanguageCodeAsString": "",
    "hmiLanguageCode": "UNKNOWN", "sdsLanguageCode": "UNKNOWN",
    "trafficTextLanguageCode": "UNKNOWN", "clusterLanguageCode": "UNKNOWN",
    "distanceUnitSystem": "METRIC", "distanceUnit": "METERS",
    "dateFormat": "UNSET", "timeFormat": "UNSET", "regionType": "UNKNOWN",
    "vehicleType": "UNKNOWN", "vehicleBrandType": "UNKNOWN",
    "limitedFeatureMode": {"requiredFeatures": [], "isActive": false},
    "lightMode": "DAY", "navigationUnitIdentifier": "",
    "defaultVehicleProfile": {
        "optionVehicleType": "PASSENGER_CAR", "unitSystemForVehicleProfile": "METRIC",
        "maxSpeed": 0, "heightOfVehicle": 0, "widthOfVehicle": 0, "lengthOfVehicle": 0,
        "maxWeightOfVehicle": 0, "maxLoadPerAxleOfVehicle": 0, "ecoVehicleType": 0,
        "ecoEngineType": 0, "optionRoofLoad": "USE_NO_ROOFLOAD",
        "optionTrailer": "USE_NO_TRAILER", "optionCargoType": "WATER_POLLUTING"},
    "systemPowerMode": "IGNITION_ON", "systemType": "UNKNOWN", "tcuStatus": "UNKNOWN",
    "systemState": "BACKGROUND",
    "defaultPosition": {"latitude": 0.0, "longitude": 0.0}, "defaultPositionHeading": 0.0,
    "displayTimeOffset": 0, "timeZoneAndDSTConsideration": "NOT_REQUIRED",
    "implicitMapViewCreationFlag": false, "isTrafficRegion": false,
    "genericConfiguration": []}})";

TEST(LifecycleWire, DefaultConfigurationIsWrittenAndReadAsDocumented) {
    mgr::Lifecycle::InitializeArg changed{};
    changed.configurationInfos.displayTimeOffset = 9;
    expectDefaultWrittenAndRead(kDefaultConfiguration, changed);
}

TEST(LifecycleWire, ConfigurationReadsEveryKeyAndRefusesAMissingOne) {
    Json::Value args = parse(kDefaultConfiguration);
    Json::Value& c = args["configurationInfos"];
    c["softwareVariant"] = "SW_VARIANT_1";
    c["vehicleType"] = "VEHICLE_MODEL_29";
    c["regionType"] = "JPN";
    c["screenSize"]["width"] = 1600;
    c["genericConfiguration"] = parse(R"([{"key": "k", "value": "v"}])");
    mgr::Lifecycle::InitializeArg read{};
    ASSERT_TRUE(fromJson(args, read));
    EXPECT_EQ(mgr::ConfigurationInfos::SoftwareVariant::EDITION_2,
              read.configurationInfos.softwareVariant);
    EXPECT_EQ(mgr::ConfigurationInfos::VehicleType::VEHICLE_CODE_29,
              read.configurationInfos.vehicleType);
    EXPECT_EQ(mgr::ConfigurationInfos::RegionType::JPN, read.configurationInfos.regionType);
    EXPECT_EQ(1600u, read.configurationInfos.screenSize.width);
    ASSERT_EQ(1u, read.configurationInfos.genericConfiguration.size());
    EXPECT_EQ("v", read.configurationInfos.genericConfiguration[0].value);

    for (const char* key : {"softwareVariant", "vehicleType", "genericConfiguration",
                            "isTrafficRegion", "defaultVehicleProfile"}) {
        SCOPED_TRACE(key);
        Json::Value without = args;
        without["configurationInfos"].removeMember(key);
        mgr::Lifecycle::InitializeArg refused{};
        EXPECT_FALSE(fromJson(without, refused));
    }
}

// Statuses whose nesting peers trip over: the configuration item lists.
TEST(LifecycleWire, ConfigurationItemStatusesNestAsDocumented) {
    Json::Value written;
    ASSERT_TRUE(toJson(written, mgr::Lifecycle::ConfigItemsStatus{}));
    EXPECT_EQ(parse(R"({"configItemGroupName": "",
                        "configItemsGetResult": {"resultCode": "UNKNOWN", "configItems": []}})"),
              written);
    written = Json::Value();
    ASSERT_TRUE(toJson(written, mgr::Lifecycle::ConfigItemsToBeRegisteredStatus{}));
    EXPECT_EQ(parse(R"({"registeredConfigItemsList": {"registeredConfigItemsList": []}})"), written);

    mgr::Lifecycle::SetConfigItemsArg items{};
    ASSERT_TRUE(fromJson(parse(R"({"configItemGroupName": "g",
                                   "configItems": [{"key": "a", "Value": "1"}]})"), items));
    ASSERT_EQ(1u, items.configItems.size());
    EXPECT_EQ("1", items.configItems[0].Value);
    EXPECT_FALSE(fromJson(parse(R"({"configItemGroupName": "g",
                                    "configItems": [{"key": "a", "value": "1"}]})"), items));

    written = Json::Value();
    mgr::Lifecycle::SystemLanguageChangedStatus language{};
    language.LanguageCode = mgr::InfoTypes::LanguageCode::UNUSED;
    ASSERT_TRUE(toJson(written, language));
    EXPECT_EQ(parse(R"({"LanguageCode": "UNUSED"})"), written);
}

}  // namespace
