-- The warnings spoken in Vietnamese (VNM).
local vietnamese = require("vietnamese_warnings")

function main(arguments)
  return vietnamese.text(arguments)
end
