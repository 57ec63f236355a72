// TrafficInfoExtension in process: the generic provider cases, one per operation and attribute, and the
// round trip of its records through both conversions.

#include "fcallcpp/testing/InProcessSuites.h"
#include "fcallcpp/testing/RecordSuites.h"
#include "idl/convert/navigation/TrafficInfoExtension.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, TrafficInfoExtension);

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, TrafficInfoExtension,
    RecordSides<sdk::TrafficInfoExtensionTypes::SelectPage, mgr::TrafficInfoExtensionTypes::SelectPage>,
    RecordSides<sdk::TrafficInfoExtensionTypes::VicsPage, mgr::TrafficInfoExtensionTypes::VicsPage>,
    RecordSides<sdk::TrafficInfoExtensionTypes::WideEmergencyMessageList, mgr::TrafficInfoExtensionTypes::WideEmergencyMessageList>,
    RecordSides<sdk::TrafficInfoExtensionTypes::VicsFmInfoArea, mgr::TrafficInfoExtensionTypes::VicsFmInfoArea>,
    RecordSides<sdk::TrafficInfoExtensionSettings::VicsSettings, mgr::TrafficInfoExtensionSettings::VicsSettings>,
    RecordSides<sdk::TrafficInfoExtensionTypes::DetourRouteData, mgr::TrafficInfoExtensionTypes::DetourRouteData>);
