-- Phrases shared by the warning scripts.
local phrases = {}

function phrases.ahead(what)
  return what .. " ahead."
end

return phrases
