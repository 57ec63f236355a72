-- The warnings spoken in English (JPN).
local english = require("english_warnings")

function main(arguments)
  return english.text(arguments, "kilometers per hour")
end
