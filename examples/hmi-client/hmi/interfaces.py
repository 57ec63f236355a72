"""The names of the interfaces the BL serves, and the framework side's, as requests spell them."""

import glob
import json
import os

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


# The interface descriptions the BL is built from (the tree's idl/), for a call's hint.
IDL_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "idl")


def described(interface_name, operation):
    """The operation's arguments as the interface description gives them, one "name: type"
    each, a record's fields and an enumeration's first values spelt out: None when the
    description is not here or has no such operation."""
    interfaces, types = {}, {}
    for path in glob.glob(os.path.join(IDL_FOLDER, "**", "*.json"), recursive=True):
        try:
            with open(path, encoding="utf-8") as f:
                description = json.load(f)
        except (OSError, ValueError):
            continue
        if not isinstance(description, dict):
            continue
        for entry in description.get("types", []):
            name = entry.get("record") or entry.get("enum")
            if name:
                types[name] = entry
        interface = description.get("interface")
        if isinstance(interface, dict):
            interfaces[interface.get("json", {}).get("name")] = interface
    operations = [o for o in interfaces.get(interface_name, {}).get("operations", [])
                  if o.get("name") == operation]
    if not operations:
        return None

    def spelt(type_name, depth):
        entry = types.get(type_name)
        if entry is None or depth > 1:
            return type_name
        if "enum" in entry:
            values = [v[0] for v in entry.get("values", [])]
            return "one of %s%s" % (", ".join(values[:6]), ", ..." if len(values) > 6 else "")
        return "{%s}" % ", ".join("%s: %s%s" % (field[0], spelt(field[1], depth + 1),
                                                " (optional)" if len(field) > 2 and
                                                field[2].get("optional") else "")
                                  for field in entry.get("fields", []))
    return ["%s: %s" % (name, spelt(kind, 0))
            for name, kind in (a[:2] for a in operations[0].get("arguments", []))]
