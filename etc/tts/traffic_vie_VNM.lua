-- The traffic announcements spoken in Vietnamese (VNM).
local vietnamese = require("vietnamese_traffic")

function main(arguments)
  return vietnamese.text(arguments)
end
