-- Gives back the argument table it was called with, keys sorted, nested tables in braces.
local function show(value)
  if type(value) ~= "table" then
    return tostring(value)
  end
  local keys = {}
  for key in pairs(value) do
    keys[#keys + 1] = tostring(key)
  end
  table.sort(keys)
  local parts = {}
  for _, key in ipairs(keys) do
    parts[#parts + 1] = key .. "=" .. show(value[key])
  end
  return "{" .. table.concat(parts, ",") .. "}"
end

function main(arguments)
  return show(arguments)
end

function other(arguments)
  return "other " .. show(arguments)
end
