-- The traffic announcements in Vietnamese, for the "traffic" script of the Vietnamese locale:
-- the traffic pages' sounds and the weather warnings of the wide-area emergency messages.
local vietnamese = {}

local texts = {
  emergency_info = "Thông tin khẩn cấp.",
  warning_info = "Cảnh báo giao thông.",
  sound_pinpon = "Có thông tin giao thông mới.",
  sound_pi = "Thông tin giao thông.",
  heavy_snow = "Cảnh báo tuyết rơi dày.",
  blizzard = "Cảnh báo bão tuyết.",
  strong_winds = "Cảnh báo gió mạnh.",
  heavy_rain = "Cảnh báo mưa lớn.",
  storm_surge = "Cảnh báo nước dâng do bão.",
  high_waves = "Cảnh báo sóng lớn.",
  tsunami = "Cảnh báo sóng thần lớn.",
  volcanic_eruption = "Cảnh báo núi lửa phun trào.",
}

function vietnamese.text(arguments)
  return texts[arguments.Function] or ""
end

return vietnamese
