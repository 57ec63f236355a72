-- The traffic announcements spoken in Japanese (JPN).
local japanese = require("japanese_traffic")

function main(arguments)
  return japanese.text(arguments)
end
