// Traffic in process: the generic provider cases, one per operation and attribute, and the
// round trip of its records through both conversions.

#include "fcallcpp/testing/InProcessSuites.h"
#include "fcallcpp/testing/RecordSuites.h"
#include "idl/convert/navigation/Traffic.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/Traffic.h"

// Runs the shared suites for the Traffic interface without any test body of its own. The first
// macro needs only the namespace and the interface name, while the second also takes the list of
// record types to convert there and back.
QZ_IN_PROCESS_PROVIDER_TESTS(navigation, Traffic);

// Each RecordSides pairs the client-side type, given first, with the manager-side type of the same
// name. The list is kept by hand: a record without an entry gets no round trip of its own from
// here.
QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, Traffic,
    RecordSides<sdk::TrafficMessageInfos::TrafficMessageInfo, mgr::TrafficMessageInfos::TrafficMessageInfo>,
    RecordSides<sdk::TrafficMessageInfos::TrafficMessageDetailsInfo, mgr::TrafficMessageInfos::TrafficMessageDetailsInfo>,
    RecordSides<sdk::TrafficMessageInfos::TrafficMessageListInfos, mgr::TrafficMessageInfos::TrafficMessageListInfos>,
    RecordSides<sdk::TrafficMessageInfos::TrafficServiceReceptionStatusInfo, mgr::TrafficMessageInfos::TrafficServiceReceptionStatusInfo>,
    RecordSides<sdk::TrafficMessageInfos::TrafficIconSelectionListInfo, mgr::TrafficMessageInfos::TrafficIconSelectionListInfo>,
    RecordSides<sdk::TrafficSettings::TrafficSettings, mgr::TrafficSettings::TrafficSettings>,
    RecordSides<sdk::LocationBasedServicesSettings::LocationBasedServicesSettings, mgr::LocationBasedServicesSettings::LocationBasedServicesSettings>,
    RecordSides<sdk::WeatherInfos::WeatherReportConfiguration, mgr::WeatherInfos::WeatherReportConfiguration>,
    RecordSides<sdk::WeatherInfos::WeatherDataInfos, mgr::WeatherInfos::WeatherDataInfos>);
