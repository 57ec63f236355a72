"""NaviCloud: the user's and the vehicle's tokens, fuel prices and the user profile.

    hmi_client.py --port 22529 cloud --login TOKEN [--vehicle-token TOKEN --vin VIN]
                  [--fuel-at 35.68,139.76] [--profile USER_PROFILE__2]
                                            the navigation cloud: the user's login token
                                            (SetUserVehicleNumber) and the vehicle's token
                                            (SetVehicleAuthToken) handed to the BL, the fuel
                                            prices at a position asked for (the BL has none to
                                            give), then with --profile the active user profile
                                            switched (Lifecycle SetUserProfile), which makes the
                                            BL prepare the cloud's profile request with the
                                            login token; the tokens are never printed
"""

from .interfaces import LIFECYCLE, NAVI_CLOUD
from .startup import request_when_started, wait_started, wait_until_served


async def cloud(client, login, vehicle_token, vin, fuel_at, profile):
    """The navigation cloud: the tokens handed over, the fuel prices at a position, and the
    user profile switched, after which the BL asks the cloud for that user's profile."""
    await wait_until_served(client, [NAVI_CLOUD])
    await request_when_started(client, NAVI_CLOUD + ".SetUserVehicleNumber",
                               {"profileid": 1, "loginstatus": True, "tokeninfo": login})
    print("login token handed over", flush=True)
    if vehicle_token is not None:
        await request_when_started(client, NAVI_CLOUD + ".SetVehicleAuthToken",
                                   {"token": vehicle_token, "vin": vin or ""})
        print("vehicle token handed over", flush=True)
    _, reply = await request_when_started(client, NAVI_CLOUD + ".RequestFuelPricesPOI",
                                          {"coordinates": fuel_at})
    print("fuel prices at %s: %r" % (fuel_at, reply.get("args", {}).get("price")), flush=True)
    for operation in ("RequestFuelPrices", "RequestUserprofileFromCloud"):
        await request_when_started(client, NAVI_CLOUD + "." + operation)
        print("%s answered" % operation, flush=True)
    if profile is not None:
        await request_when_started(client, LIFECYCLE + ".SetUserProfile", {"userProfile": profile})
        await wait_started(client)
        print("user profile: %s" % profile, flush=True)


def add_cloud(sub):
    navi_cloud = sub.add_parser("cloud", help="the navigation cloud: tokens, fuel prices, profile")
    navi_cloud.add_argument("--login", required=True, help="the user's login token (tokeninfo)")
    navi_cloud.add_argument("--vehicle-token", help="the vehicle's authorisation token")
    navi_cloud.add_argument("--vin", help="the vehicle identification number")
    navi_cloud.add_argument("--fuel-at", default="35.68,139.76", help="latitude,longitude")
    navi_cloud.add_argument("--profile", choices=["USER_PROFILE__%d" % n for n in range(1, 6)],
                            help="switch the active user profile afterwards")
    navi_cloud.set_defaults(run=lambda client, options: cloud(
        client, options.login, options.vehicle_token, options.vin, options.fuel_at,
        options.profile))
