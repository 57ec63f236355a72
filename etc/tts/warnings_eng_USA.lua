-- The warnings spoken in English (USA).
local english = require("english_warnings")

function main(arguments)
  return english.text(arguments, "kilometers per hour")
end
