-- The traffic announcements in Russian, for the "traffic" script of the Russian locale: the
-- traffic pages' sounds and the weather warnings of the wide-area emergency messages.
local russian = {}

local texts = {
  emergency_info = "Экстренная информация.",
  warning_info = "Предупреждение о дорожной обстановке.",
  sound_pinpon = "Новая информация о дорожном движении.",
  sound_pi = "Информация о дорожном движении.",
  heavy_snow = "Предупреждение о сильном снегопаде.",
  blizzard = "Предупреждение о метели.",
  strong_winds = "Штормовое предупреждение.",
  heavy_rain = "Предупреждение о сильном дожде.",
  storm_surge = "Предупреждение о штормовом нагоне.",
  high_waves = "Предупреждение о высоких волнах.",
  tsunami = "Предупреждение о сильном цунами.",
  volcanic_eruption = "Предупреждение об извержении вулкана.",
}

function russian.text(arguments)
  return texts[arguments.Function] or ""
end

return russian
