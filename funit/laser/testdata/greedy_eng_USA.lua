-- Wants more memory than a script may have.
function main(arguments)
  local parts = {}
  for i = 1, 10000000 do parts[i] = string.rep("x", 1000) .. i end
  return "never"
end
