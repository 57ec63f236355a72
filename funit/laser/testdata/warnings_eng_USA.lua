-- Warning texts for English (United States), built from the request's arguments.
local phrases = require("phrases")

function main(arguments)
  logOutput("warning " .. tostring(arguments.Function))
  if arguments.Function == "speed_limited" then
    return string.format("You are driving %d miles per hour, the limit is %d.",
                         arguments.current_speed, arguments.limited_speed)
  elseif arguments.Function == "railroad_crossing" then
    return "\27\\audio=\"" .. arguments.VoiceDataPath .. "generic/PON_2.wav\"\\" ..
           phrases.ahead("Railroad crossing")
  elseif arguments.Function == "saftye_camera" then
    if arguments.red_light then
      return string.format("Red light camera in %d meters.", arguments.current_distance)
    end
    return string.format("Speed camera in %d meters, the limit is %d.",
                         arguments.current_distance, arguments.limited_speed)
  elseif arguments.Function == "wrong_way" then
    if arguments.repeated then return "You are still driving the wrong way." end
    return "You are driving the wrong way."
  end
  return ""
end
