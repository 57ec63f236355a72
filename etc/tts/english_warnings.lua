-- The warning texts in English, shared by the English locales' "warnings" scripts. Speeds and
-- limits come in km/h, distances in metres.
local english = {}

local texts = {
  railroad_crossing = "Railroad crossing ahead.",
  wrong_way = "You are driving the wrong way.",
  traffic_light = "Traffic light ahead.",
  stop_sign = "Stop sign ahead.",
  rear_end = "Watch the traffic ahead.",
  encounter_left = "Watch for traffic from the left.",
  encounter_right = "Watch for traffic from the right.",
}

function english.text(arguments, units)
  local what = arguments.Function
  if what == "speed_limited" then
    return string.format("You are driving %d %s, the limit is %d.",
                         arguments.current_speed, units, arguments.limited_speed)
  elseif what == "saftye_camera" then
    if arguments.red_light then
      return string.format("Red light camera in %d meters.", arguments.current_distance)
    end
    return string.format("Speed camera in %d meters, the limit is %d.",
                         arguments.current_distance, arguments.limited_speed)
  elseif what == "wrong_way" and arguments.repeated then
    return "You are still driving the wrong way."
  elseif what == "traffic_light" and arguments.IsRearEnd then
    return "Traffic light ahead, watch the traffic in front."
  end
  return texts[what] or ""
end

return english
