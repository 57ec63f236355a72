-- The warnings spoken in Russian (RUS).
local russian = require("russian_warnings")

function main(arguments)
  return russian.text(arguments)
end
