-- Never returns: the runner must stop it.
function main(arguments)
  while true do end
end
