-- The traffic announcements in English, shared by the English locales' "traffic" scripts: the
-- traffic pages' sounds and the weather warnings of the wide-area emergency messages.
local english = {}

local texts = {
  emergency_info = "Emergency information.",
  warning_info = "Traffic warning.",
  sound_pinpon = "New traffic information.",
  sound_pi = "Traffic information.",
  heavy_snow = "Heavy snow warning.",
  blizzard = "Blizzard warning.",
  strong_winds = "Storm warning.",
  heavy_rain = "Heavy rain warning.",
  storm_surge = "Storm surge warning.",
  high_waves = "High waves warning.",
  tsunami = "Major tsunami warning.",
  volcanic_eruption = "Volcanic eruption warning.",
}

function english.text(arguments)
  return texts[arguments.Function] or ""
end

return english
