-- Defines no main.
local unused = 1
