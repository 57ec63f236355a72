-- The traffic announcements spoken in English (JPN).
local english = require("english_traffic")

function main(arguments)
  return english.text(arguments)
end
