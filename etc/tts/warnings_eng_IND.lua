-- The warnings spoken in English (IND).
local english = require("english_warnings")

function main(arguments)
  return english.text(arguments, "kilometres per hour")
end
