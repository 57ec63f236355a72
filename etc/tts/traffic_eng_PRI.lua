-- The traffic announcements spoken in English (PRI).
local english = require("english_traffic")

function main(arguments)
  return english.text(arguments)
end
