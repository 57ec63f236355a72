-- The warning texts in Japanese, for the "warnings" script of the Japanese locale. Speeds and
-- limits come in km/h, distances in metres.
local japanese = {}

local texts = {
  railroad_crossing = "この先、踏切があります。",
  wrong_way = "逆走しています。",
  traffic_light = "この先、信号があります。",
  stop_sign = "この先、一時停止があります。",
  rear_end = "前の車に注意してください。",
  encounter_left = "左から来る車に注意してください。",
  encounter_right = "右から来る車に注意してください。",
}

function japanese.text(arguments)
  local what = arguments.Function
  if what == "speed_limited" then
    return string.format("時速%dキロで走行しています。制限速度は時速%dキロです。",
                         arguments.current_speed, arguments.limited_speed)
  elseif what == "saftye_camera" then
    if arguments.red_light then
      return string.format("%dメートル先、信号無視取締機があります。", arguments.current_distance)
    end
    return string.format("%dメートル先、速度取締機があります。制限速度は時速%dキロです。",
                         arguments.current_distance, arguments.limited_speed)
  elseif what == "wrong_way" and arguments.repeated then
    return "まだ逆走しています。"
  elseif what == "traffic_light" and arguments.IsRearEnd then
    return "この先、信号があります。前の車に注意してください。"
  end
  return texts[what] or ""
end

return japanese
