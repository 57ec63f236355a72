-- The traffic announcements in Japanese, for the "traffic" script of the Japanese locale: the
-- traffic pages' sounds and the weather warnings of the wide-area emergency messages.
local japanese = {}

local texts = {
  emergency_info = "緊急情報です。",
  warning_info = "注意警戒情報です。",
  sound_pinpon = "新しい交通情報があります。",
  sound_pi = "交通情報です。",
  heavy_snow = "大雪警報です。",
  blizzard = "暴風雪警報です。",
  strong_winds = "暴風警報です。",
  heavy_rain = "大雨警報です。",
  storm_surge = "高潮警報です。",
  high_waves = "波浪警報です。",
  tsunami = "大津波警報です。",
  volcanic_eruption = "噴火警報です。",
}

function japanese.text(arguments)
  return texts[arguments.Function] or ""
end

return japanese
