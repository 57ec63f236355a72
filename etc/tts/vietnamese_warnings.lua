-- The warning texts in Vietnamese, for the "warnings" script of the Vietnamese locale. Speeds
-- and limits come in km/h, distances in metres.
local vietnamese = {}

local texts = {
  railroad_crossing = "Phía trước có đoạn giao nhau với đường sắt.",
  wrong_way = "Bạn đang đi ngược chiều.",
  traffic_light = "Phía trước có đèn tín hiệu giao thông.",
  stop_sign = "Phía trước có biển báo dừng lại.",
  rear_end = "Chú ý xe phía trước.",
  encounter_left = "Chú ý xe đến từ bên trái.",
  encounter_right = "Chú ý xe đến từ bên phải.",
}

function vietnamese.text(arguments)
  local what = arguments.Function
  if what == "speed_limited" then
    return string.format(
      "Bạn đang đi với tốc độ %d ki-lô-mét một giờ, tốc độ tối đa cho phép là %d.",
      arguments.current_speed, arguments.limited_speed)
  elseif what == "saftye_camera" then
    if arguments.red_light then
      return string.format("Phía trước %d mét có camera giám sát vượt đèn đỏ.",
                           arguments.current_distance)
    end
    return string.format(
      "Phía trước %d mét có camera giám sát tốc độ, tốc độ tối đa cho phép là %d.",
      arguments.current_distance, arguments.limited_speed)
  elseif what == "wrong_way" and arguments.repeated then
    return "Bạn vẫn đang đi ngược chiều."
  elseif what == "traffic_light" and arguments.IsRearEnd then
    return "Phía trước có đèn tín hiệu giao thông, chú ý xe phía trước."
  end
  return texts[what] or ""
end

return vietnamese
