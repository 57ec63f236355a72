-- The warnings spoken in English (PRI).
local english = require("english_warnings")

function main(arguments)
  return english.text(arguments, "kilometers per hour")
end
