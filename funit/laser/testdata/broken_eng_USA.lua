-- Fails while it runs: no announcement may come of it.
function main(arguments)
  error("no text for " .. tostring(arguments.Function))
end
