-- The warning texts in Russian, for the "warnings" script of the Russian locale. Speeds and
-- limits come in km/h, distances in metres; a counted unit takes the form its number asks for.
local russian = {}

local texts = {
  railroad_crossing = "Впереди железнодорожный переезд.",
  wrong_way = "Вы едете во встречном направлении.",
  traffic_light = "Впереди светофор.",
  stop_sign = "Впереди знак «Стоп».",
  rear_end = "Следите за транспортом впереди.",
  encounter_left = "Внимание, транспорт слева.",
  encounter_right = "Внимание, транспорт справа.",
}

-- 1, 21, 101: one; 2-4, 22-24: few; 0, 5-20, 25-30, 111-114: many.
local function counted(number, one, few, many)
  local n = math.abs(number) % 100
  if n >= 11 and n <= 14 then return many end
  n = n % 10
  if n == 1 then return one end
  if n >= 2 and n <= 4 then return few end
  return many
end

local function kmh(speed)
  return string.format("%d %s в час", speed, counted(speed, "километр", "километра", "километров"))
end

local function metres(distance)
  return string.format("%d %s", distance, counted(distance, "метр", "метра", "метров"))
end

function russian.text(arguments)
  local what = arguments.Function
  if what == "speed_limited" then
    return string.format("Вы едете со скоростью %s, ограничение скорости %d.",
                         kmh(arguments.current_speed), arguments.limited_speed)
  elseif what == "saftye_camera" then
    if arguments.red_light then
      return string.format("Камера контроля проезда на красный свет через %s.",
                           metres(arguments.current_distance))
    end
    return string.format("Камера контроля скорости через %s, ограничение скорости %d.",
                         metres(arguments.current_distance), arguments.limited_speed)
  elseif what == "wrong_way" and arguments.repeated then
    return "Вы всё ещё едете во встречном направлении."
  elseif what == "traffic_light" and arguments.IsRearEnd then
    return "Впереди светофор, следите за транспортом впереди."
  end
  return texts[what] or ""
end

return russian
