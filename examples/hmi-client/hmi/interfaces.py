"""The names of the interfaces the BL serves, and the framework side's, as requests spell them."""

LIFECYCLE = "com.quellor.navigation.Lifecycle"
POSITION = "com.quellor.navigation.Position"
MEMORY = "com.quellor.navigation.DestinationMemory"
ROUTING = "com.quellor.navigation.Routing"
ROUTE_INFOS = "com.quellor.navigation.RouteInfosExtension"
POI = "com.quellor.navigation.POI"
EVCS = "com.quellor.navigation.EvCsPPoi"
SPEECH = "com.quellor.navigation.Speech"
MAP = "com.quellor.navigation.Map"
GUIDANCE = "com.quellor.navigation.Guidance"
UPDATE = "com.quellor.navigation.NavDataUpdate"
ENGINEERING = "com.quellor.navigation.Engineering"
SEARCH = "com.quellor.navigation.FreeTextSearch"
LOCATION_INPUT = "com.quellor.navigation.LocationInput"
TRAFFIC = "com.quellor.navigation.Traffic"
TRAFFIC_INFO = "com.quellor.navigation.TrafficInfoExtension"
SAFETY = "com.quellor.navigation.SafetyExtension"
MIDDLEWARE = "com.quellor.navigation.NavMiddleware"
NAVI_CLOUD = "com.quellor.navigation.NaviCloud"
POPUP = "com.quellor.framework.WrapperPopupControl"
HOME_TILE = "com.quellor.framework.HomeTile"
ADAS = "com.quellor.framework.Adas"
FRAMEWORK = "Framework"  # the component the framework side serves its interfaces under

NAVIGATION_PREFIX = "com.quellor.navigation."
FRAMEWORK_PREFIX = "com.quellor.framework."
# The framework side's interfaces (idl/framework/); every other short name is the navigation's.
FRAMEWORK_INTERFACES = ("Adas", "Cluster", "HomeTile", "WrapperBluetoothControl",
                        "WrapperCanControl", "WrapperCcfControl", "WrapperControl",
                        "WrapperKeyboardControl", "WrapperPopupControl", "WrapperVicsFM")


def full_name(name):
    """Interface.Member as a request spells it: a short interface name ("Lifecycle.GetVersion",
    "Adas.Something") gets its module's prefix; a full name stays as it is."""
    interface, dot, member = name.partition(".")
    if not dot or "." in member or not interface[:1].isupper():
        return name
    prefix = FRAMEWORK_PREFIX if interface in FRAMEWORK_INTERFACES else NAVIGATION_PREFIX
    return prefix + name
