// NaviCloud in process: the generic provider cases, one per operation and attribute, and the
// round trip of its records through both conversions.

#include "fcallcpp/testing/InProcessSuites.h"
#include "fcallcpp/testing/RecordSuites.h"
#include "idl/convert/navigation/NaviCloud.h"
#include "idl/fcallcpp/navigation/NaviCloudProvider.h"
#include "idl/testing/navigation/NaviCloud.h"

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, NaviCloud);

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, NaviCloud,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryEntryList, mgr::DestinationMemoryInfos::DestinationMemoryEntryList>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryItemList, mgr::DestinationMemoryInfos::DestinationMemoryItemList>);
