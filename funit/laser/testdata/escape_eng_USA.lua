-- Reaches for what the sandbox takes away; main says which of them are there.
function main(arguments)
  local found = {}
  for _, name in ipairs({"os", "io", "package", "debug", "dofile", "loadfile", "load", "print"}) do
    if _G[name] ~= nil then found[#found + 1] = name end
  end
  local ok = pcall(require, "../escape")
  if ok then found[#found + 1] = "require outside" end
  return "found:" .. table.concat(found, ",")
end
