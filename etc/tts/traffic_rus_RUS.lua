-- The traffic announcements spoken in Russian (RUS).
local russian = require("russian_traffic")

function main(arguments)
  return russian.text(arguments)
end
