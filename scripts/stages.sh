# Stage timing shared by the test and CI commands (sourced, not run):
#   stage <name> <command...>   runs the command, prints its time and keeps it for the summary
#   stage_summary               prints every stage's time and the total (also after a failure)
# Besides the wall time each stage prints the CPU its commands used (user + system, the finished
# children of this shell): CPU seconds / cores is the least wall time a machine can take.
QZ_STAGE_NAMES=()
QZ_STAGE_TIMES=()
QZ_STAGE_CPU=()
QZ_TICKS=$(getconf CLK_TCK)

# User + system seconds of this shell's waited-for children so far.
qz_children_cpu() {
  local stat
  stat=$(cat /proc/$$/stat)
  stat=${stat##*) }
  set -- $stat
  echo $(( (${14} + ${15}) / QZ_TICKS ))
}
QZ_STAGE_BEGIN=$(date +%s)

stage() {
  local name=$1 begin end cpu status=0
  shift
  begin=$(date +%s)
  cpu=$(qz_children_cpu)
  echo "== stage '$name' begins $(date -u +%H:%M:%S)"
  "$@" || status=$?
  end=$(date +%s)
  QZ_STAGE_NAMES+=("$name")
  cpu=$(($(qz_children_cpu) - cpu))
  QZ_STAGE_TIMES+=("$((end - begin))")
  QZ_STAGE_CPU+=("$cpu")
  echo "== stage '$name': $((end - begin)) s, CPU $cpu s$([ "$status" -eq 0 ] || echo " (failed, status $status)")"
  return "$status"
}

stage_summary() {
  local i
  local i cpu=0
  echo "== stage times (wall, CPU user + system)"
  for i in "${!QZ_STAGE_NAMES[@]}"; do
    printf '   %-16s %5d s %7d s\n' "${QZ_STAGE_NAMES[$i]}" "${QZ_STAGE_TIMES[$i]}" "${QZ_STAGE_CPU[$i]}"
    cpu=$((cpu + QZ_STAGE_CPU[i]))
  done
  printf '   %-16s %5d s %7d s\n' total "$(($(date +%s) - QZ_STAGE_BEGIN))" "$cpu"
}
