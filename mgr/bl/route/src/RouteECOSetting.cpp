/*
 * Supplies the consumption model for the active vehicle profile: mass, efficiencies and a curve of
 * consumption over speed. The constructor turns the constant tables into 15 curves, combustion at
 * indices 0 to 12 and electric at 13 and 14. A lookup then picks the profile, maps its vehicle and
 * engine type to a table ID that starts at 1, and copies the curve and constants of that table to
 * the caller. ID 0 means that no table fits; the lookup then returns false and leaves the caller's
 * parameter as it was.
 */
#include "route/RouteECOSetting.h"

namespace bl {
namespace mgr {
namespace route {

namespace {

// ICE consumption (stored number, divided by 1000) by speed 5..130 km/h; one column per table.
const double ICE_TABLES[26][13] = {
    {6818, 9146.8, 13404.8, 10358.4, 6774.6, 8983.3, 13268, 13073.2, 7176.5, 9688.3, 13699.4, 6793, 9740.3},  // 5 km/h
    {3832, 5168.4, 7428.1, 5673.3, 3788.6, 4999.7, 7278.1, 7083.7, 4194.9, 5713.2, 7724.3, 3806.6, 5251.4},  // 10 km/h
    {2855.2, 3871.1, 5467.1, 4131.5, 2812, 3693.6, 5295.1, 5101, 3225.5, 4421.4, 5765.8, 2829.3, 3769.8},  // 15 km/h
    {2387.8, 3254.9, 4521.7, 3382.9, 2344.7, 3065.1, 4318.8, 4125.3, 2768.5, 3812.9, 4823.9, 2361, 3045.7},  // 20 km/h
    {2129.7, 2919.7, 3991.9, 2957.6, 2086.8, 2714.1, 3749.2, 3556.5, 2523.7, 3487.6, 4298.6, 2101.8, 2629},  // 25 km/h
    {1980.9, 2732.3, 3677.7, 2699, 1938.3, 2507.4, 3386.4, 3194.7, 2391.1, 3312.3, 3989.9, 1951.6, 2369.6},  // 30 km/h
    {1898.6, 2635.5, 3493.3, 2539.7, 1856.2, 2387.7, 3144.7, 2954, 2328, 3229.7, 3812.2, 1867.7, 2203.4},  // 35 km/h
    {1861.3, 2600.6, 3396, 2446.4, 1819.2, 2326.6, 2981.2, 2791.8, 2312.8, 3211.4, 3722.4, 1828.5, 2098.1},  // 40 km/h
    {1857.1, 2612, 3361.9, 2400.3, 1815.4, 2308.1, 2872, 2684.1, 2333.7, 3241.4, 3696.9, 1822.2, 2035.9},  // 45 km/h
    {1878.9, 2660, 3376.7, 2390.3, 1837.6, 2322.7, 2803, 2616.7, 2383.6, 3310.3, 3721.3, 1841.6, 2006.1},  // 50 km/h
    {1922.1, 2738.5, 3431.4, 2409.2, 1881.3, 2364.4, 2764.9, 2580.4, 2457.8, 3411.9, 3786.6, 1882.2, 2001.9},  // 55 km/h
    {1983.7, 2843.6, 3519.8, 2452.2, 1943.4, 2429.2, 2751.9, 2569.3, 2553.4, 3542.3, 3886.6, 1941, 2018.7},  // 60 km/h
    {2061.6, 2972.4, 3637.8, 2516.2, 2021.9, 2514.1, 2759.5, 2579.1, 2668.3, 3698.6, 4017.3, 2015.8, 2053.4},  // 65 km/h
    {2154.4, 3122.9, 3782.4, 2598.7, 2115.2, 2617.3, 2784.9, 2606.9, 2800.9, 3878.8, 4175.5, 2105.2, 2103.7},  // 70 km/h
    {2260.8, 3293.7, 3951.4, 2698, 2222.3, 2737.2, 2825.9, 2650.3, 2950.1, 4081.4, 4359.1, 2208, 2168},  // 75 km/h
    {2380.1, 3483.7, 4143.1, 2812.9, 2342.3, 2872.8, 2880.8, 2707.9, 3115.2, 4305.5, 4566.5, 2323.5, 2245.1},  // 80 km/h
    {2511.7, 3692, 4356.4, 2942.2, 2474.6, 3023.2, 2948.4, 2778.2, 3295.5, 4550.1, 4796.4, 2451, 2333.9},  // 85 km/h
    {2655, 3918, 4590.1, 3085.4, 2618.7, 3187.7, 3027.6, 2860.4, 3490.6, 4814.5, 5047.8, 2589.9, 2433.8},  // 90 km/h
    {2809.7, 4161.1, 4843.5, 3241.8, 2774.2, 3365.9, 3117.7, 2953.7, 3699.9, 5098.3, 5319.9, 2740.1, 2544.3},  // 95 km/h
    {2975.5, 4421, 5116, 3410.8, 2940.8, 3557.4, 3218.1, 3057.4, 3923.3, 5401.1, 5612.1, 2901, 2664.7},  // 100 km/h
    {3152.1, 4697.3, 5407.1, 3592.1, 3118.3, 3761.7, 3328.2, 3171.1, 4160.4, 5722.4, 5923.9, 3072.5, 2794.8},  // 105 km/h
    {3339.3, 4989.7, 5716.5, 3785.4, 3306.5, 3978.7, 3447.7, 3294.3, 4411.1, 6062.1, 6255, 3254.3, 2934.2},  // 110 km/h
    {3536.9, 5298.1, 6043.6, 3990.4, 3505.1, 4208.1, 3576.3, 3426.7, 4675.2, 6419.9, 6604.9, 3446.4, 3082.7},  // 115 km/h
    {3744.8, 5622.2, 6388.4, 4206.9, 3714, 4449.7, 3713.6, 3568, 4952.6, 6795.7, 6973.4, 3648.5, 3240.1},  // 120 km/h
    {3962.9, 5961.8, 6750.5, 4434.7, 3933.2, 4703.4, 3859.4, 3718, 5243.1, 7189.2, 7360.2, 3860.5, 3406.1},  // 125 km/h
    {4191.1, 6316.9, 7129.7, 4673.6, 4162.5, 4968.9, 4013.5, 3876.4, 5546.6, 7600.3, 7765.2, 4082.4, 3580.7},  // 130 km/h
};
// EV consumption (stored number, divided by 3600000) by speed 5..150 km/h.
const double EV_TABLE[30] = {
    31559688.9, 31821009, 32256542.6, 32866289.6, 33650250,
    34608423.9, 35740811.1, 37047411.9, 38528226, 40183253.6,
    42012494.6, 44015949, 46193616.8, 48545498.1, 51071592.8,
    53771901, 56646422.6, 59695157.6, 62918106, 66315267.8,
    69886643.1, 73632231.8, 77552034, 81646049.5, 85914278.5,
    90356721, 94973376.8, 99764246.1, 104729328.8, 109868624.9,
};

// Indexed by table ID minus 1, in the order of the columns of ICE_TABLES. A further table needs a
// column there, an entry here and one in the array below, and the bounds of 13 in the code have to
// follow.
const std::int32_t ICE_MASS_KG[13] = {1310, 1550, 1900, 1795, 1240, 1330, 1720,
                                      1455, 1885, 2285, 2300, 1270, 1450};
// Tables 4 and 13 have a value of their own; the other eleven share one.
const std::int32_t ICE_JOULE_PER_LITRE[13] = {33370000, 33370000, 33370000, 38040000, 33370000,
                                              33370000, 33370000, 33370000, 33370000, 33370000,
                                              33370000, 33370000, 38040000};
// Used for both electric tables, so they differ in ID only.
const std::int32_t EV_MASS_KG = 1890;

// The combustion table by vehicle type (rows 0 to 6) and engine type (columns 1 to 6).
const std::uint32_t ICE_TABLE_IDS[7][6] = {
    {1, 2, 3, 4, 4, 4},      {5, 6, 7, 13, 13, 13},  {5, 6, 8, 13, 13, 13}, {9, 10, 11, 13, 13, 13},
    {12, 2, 3, 13, 13, 13},  {9, 10, 11, 13, 13, 13}, {1, 2, 3, 4, 4, 4},
};

// One pairing of vehicle and engine type with an electric table. A list is searched here instead
// of indexing an array, since few pairs exist.
struct EvRow {
    std::uint32_t vehicleType, engineType, table;
};
// These IDs count from 1 on their own, apart from the combustion IDs. A pair that is not listed
// has no electric table.
const EvRow EV_TABLE_IDS[] = {{6, 7, 1}, {6, 8, 2}, {4, 7, 1}, {4, 8, 2}};

// Compared with the active profile type; it selects defaultVehicleProfile and is not an index into
// the profile list.
const std::uint32_t PROFILE_DEFAULT = 3;

}  // namespace

// The first call builds the object with its curves. Initialisation of a local static runs once
// even when several threads make that first call together.
RouteECOSetting& RouteECOSetting::getInstance() {
    // Never destroyed: callers may still hold it while the process ends.
    static RouteECOSetting* instance = new RouteECOSetting();
    return *instance;
}

RouteECOSetting::RouteECOSetting() : m_log("bl::mgr::route::RouteECOSetting", 3343) {
    initialSpeedEnegry();
}

// Appends to the curves without clearing them, so it must run once per object; a second run would
// leave each curve with its points twice.
void RouteECOSetting::initialSpeedEnegry() {
    m_log.debug("initialSpeedEnegry()");
    for (int table = 0; table < 13; ++table) {
        for (int row = 0; row < 26; ++row) {
            // The constants are laid out by speed, the curves by table, so one column becomes one
            // curve. Column 0 starts with 5 km/h and 6818 / 1000 = 6.818, and its row 25 is the
            // point at 130 km/h.
            m_curves[table].push_back({5.0 * (row + 1), ICE_TABLES[row][table] / 1000.0});
        }
    }
    // Both electric curves get the same 30 points, from 5 to 150 km/h. They follow the combustion
    // curves directly, which the index computed in getEcoConsumptionParameter() relies on.
    for (int table = 13; table < 15; ++table) {
        for (int row = 0; row < 30; ++row) {
            m_curves[table].push_back({5.0 * (row + 1), EV_TABLE[row] / 3600000.0});
        }
    }
}

std::uint32_t RouteECOSetting::getTableIDOfEV(std::uint32_t vehicleType,
                                              std::uint32_t engineType) const {
    // Stays 0 when no row matches, which callers take as "no table".
    std::uint32_t id = 0;
    for (const EvRow& row : EV_TABLE_IDS) {
        if (row.vehicleType == vehicleType && row.engineType == engineType) {
            id = row.table;
            break;
        }
    }
    m_log.debug("getTableIDOfEV - tableIDOfEV = %d", static_cast<int>(id));
    return id;
}

std::uint32_t RouteECOSetting::getTableIDOfICE(std::uint32_t vehicleType,
                                               std::uint32_t engineType) const {
    std::uint32_t id = 0;
    // Vehicle types start at 0 but engine types at 1, hence the different lower bounds. Vehicle
    // type 4 with engine type 1 reads row 4, column 0 and gives table 12; engine type 0 or 7 gives
    // 0.
    if (vehicleType <= 6 && engineType >= 1 && engineType <= 6) {
        id = ICE_TABLE_IDS[vehicleType][engineType - 1];
    }
    m_log.debug("getTableIDOfICE - tableIDOfICE = %d", static_cast<int>(id));
    return id;
}

namespace {

// The result points into the settings passed in, so it must not outlive them or a change to their
// profile list. Null means that the active type names neither the default profile nor an entry of
// the list, as with an empty list and type 0.
const LocalRouteSettings::VehicleProfile* activeProfile(
    const LocalRouteSettings::VehicleProfileSettings& profiles) {
    const std::uint32_t active = static_cast<std::uint32_t>(profiles.activeVehicleProfileType);
    // Tested before the list, so an entry at index 3 of a longer list is not reachable.
    if (active == PROFILE_DEFAULT) return &profiles.defaultVehicleProfile;
    if (active < profiles.vehicleProfileList.size()) return &profiles.vehicleProfileList[active];
    return nullptr;
}

}  // namespace

bool RouteECOSetting::hasEngineType(const LocalRouteSettings::VehicleProfileSettings& profiles) {
    const LocalRouteSettings::VehicleProfile* profile = activeProfile(profiles);
    // A profile that cannot be found counts as having an engine type. The lookup below then logs
    // it as an error, while a profile with engine type 0 is only a setting not made yet.
    return profile == nullptr || profile->ecoEngineType != 0;
}

bool RouteECOSetting::getEcoConsumptionParameter(
    const LocalRouteSettings::VehicleProfileSettings& profiles,
    EcoConsumptionParameter& parameter) const {
    const LocalRouteSettings::VehicleProfile* profile = activeProfile(profiles);
    // Without an engine type there is no model to find: said, but no error.
    const bool typeSet = hasEngineType(profiles);
    bool filled = false;
    if (profile != nullptr) {
        const std::uint32_t vehicleType = profile->ecoVehicleType;
        const std::uint32_t engineType = profile->ecoEngineType;
        m_log.debug("getEcoConsumptionParameter - vehicleType = %d, engineType = %d",
                    static_cast<int>(vehicleType), static_cast<int>(engineType));
        // The engine type decides which family of IDs applies. The same number means different
        // tables in the two families, so an ID must not be carried from one branch to the other.
        if (isElectricEngine(engineType)) {
            const std::uint32_t id = getTableIDOfEV(vehicleType, engineType);
            if (id == 0) {
                m_log.error(" can't find tableIDOfEV according to m_ecoVehicleType and m_ecoEngineType");
            } else if (id >= 3) {
                // Only two electric curves exist; a higher ID would index past the last of the 15
                // curves.
                m_log.error(" tableIDOfEV out of range");
            } else {
                parameter.m_TipSpeedInKmPerH = 80.0;
                parameter.m_MassInKg = EV_MASS_KG;
                // Goes together with the kWh flag set next: the electric curve is not given per
                // litre, so there is no energy per litre to state.
                parameter.m_JoulePerLiterFuel = 0;
                parameter.m_IsConsumptionGivenInUnitKWH = true;
                parameter.m_SlopeUpEffPercent = 90;
                parameter.m_SlopeDownEffPercent = 98;
                parameter.m_AccEffPercent = 90;
                parameter.m_DecEffPercent = 98;
                // ID 1 gives index 13 and ID 2 gives index 14.
                parameter.m_CSC = m_curves[13 + id - 1];
                filled = true;
            }
        } else {
            const std::uint32_t id = getTableIDOfICE(vehicleType, engineType);
            if (id == 0) {
                // Engine type 0 fits no combustion table, so a profile without an engine choice is
                // logged at debug level instead of as an error.
                if (typeSet) {
                    m_log.error(" can't find tableIDOfICE according to m_ecoVehicleType and m_ecoEngineType");
                } else {
                    m_log.debug(" can't find tableIDOfICE according to m_ecoVehicleType and m_ecoEngineType");
                }
            } else if (id >= 14) {
                // The three combustion arrays end at ID 13, and each is read with ID minus 1
                // below.
                m_log.error(" tableIDOfICE out of range");
            } else {
                parameter.m_TipSpeedInKmPerH = 80.0;
                parameter.m_MassInKg = ICE_MASS_KG[id - 1];
                parameter.m_JoulePerLiterFuel = ICE_JOULE_PER_LITRE[id - 1];
                parameter.m_IsConsumptionGivenInUnitKWH = false;
                parameter.m_SlopeUpEffPercent = 30;
                parameter.m_SlopeDownEffPercent = 50;
                parameter.m_AccEffPercent = 30;
                parameter.m_DecEffPercent = 50;
                // The assignment replaces whatever curve the parameter held, so a caller can pass
                // the same object for several lookups.
                parameter.m_CSC = m_curves[id - 1];
                filled = true;
            }
        }
    }
    // Reached without a profile, without a matching table or with an ID out of range. The
    // parameter has not been written in these cases.
    if (!filled) {
        if (typeSet) {
            m_log.error(" ERROR - HMI set invalid or not exist vehicle type setting");
        } else {
            m_log.debug(" ERROR - HMI set invalid or not exist vehicle type setting");
        }
        return false;
    }
    m_log.debug("  the info of EcoConsumptionParameter, m_IsConsumptionGivenInUnitKWH = %s, "
                "m_MassInKg = %d, m_TipSpeedInKmPerH = %.1f, m_JoulePerLiterFuel = %d, "
                "m_SlopeUpEffPercent = %d, m_SlopeDownEffPercent = %d, m_AccEffPercent = %d, "
                "m_DecEffPercent = %d, m_CSC.size = %zu",
                parameter.m_IsConsumptionGivenInUnitKWH ? "true" : "false", parameter.m_MassInKg,
                parameter.m_TipSpeedInKmPerH, parameter.m_JoulePerLiterFuel,
                parameter.m_SlopeUpEffPercent, parameter.m_SlopeDownEffPercent,
                parameter.m_AccEffPercent, parameter.m_DecEffPercent, parameter.m_CSC.size());
    return true;
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
