-- The warnings spoken in Japanese (JPN).
local japanese = require("japanese_warnings")

function main(arguments)
  return japanese.text(arguments)
end
