-- The traffic announcements spoken in English (IND).
local english = require("english_traffic")

function main(arguments)
  return english.text(arguments)
end
