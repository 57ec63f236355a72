-- The warnings spoken in English (CAN).
local english = require("english_warnings")

function main(arguments)
  return english.text(arguments, "kilometres per hour")
end
