# Stage timing shared by the test and CI commands (sourced, not run):
#   stage <name> <command...>   runs the command, prints its time and keeps it for the summary
#   stage_summary               prints every stage's time and the total (also after a failure)
#   beside <name> <command...>  starts the command in the background at the lowest priority, so
#                               that it uses what the stages in front leave of the cores (a
#                               build beside tests that mostly wait); output in
#                               $QZ_BESIDE_LOGS/<name>.log
#   joined <name>               waits for it, prints its output, how long it ran and its CPU,
#                               and fails as it failed: run as a stage, its time is what it
#                               took beyond the stages it ran beside, its CPU all of its own
#   beside_stop                 ends what still runs beside (after a failure)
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
  QZ_JOINED_CPU=0
  echo "== stage '$name' begins $(date -u +%H:%M:%S)"
  "$@" || status=$?
  end=$(date +%s)
  QZ_STAGE_NAMES+=("$name")
  cpu=$(($(qz_children_cpu) - cpu + QZ_JOINED_CPU))
  QZ_STAGE_TIMES+=("$((end - begin))")
  QZ_STAGE_CPU+=("$cpu")
  echo "== stage '$name': $((end - begin)) s, CPU $cpu s$([ "$status" -eq 0 ] || echo " (failed, status $status)")"
  return "$status"
}

stage_summary() {
  local i cpu=0
  echo "== stage times (wall, CPU user + system)"
  for i in "${!QZ_STAGE_NAMES[@]}"; do
    printf '   %-16s %5d s %7d s\n' "${QZ_STAGE_NAMES[$i]}" "${QZ_STAGE_TIMES[$i]}" "${QZ_STAGE_CPU[$i]}"
    cpu=$((cpu + QZ_STAGE_CPU[i]))
  done
  printf '   %-16s %5d s %7d s\n' total "$(($(date +%s) - QZ_STAGE_BEGIN))" "$cpu"
}

# What runs beside is started outside this shell's children, in its own session: it counts its
# own CPU (added to the stage that joins it, so that a stage's CPU is its own), and beside_stop
# reaches every compiler it started.
QZ_STAGES_SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
QZ_BESIDE_LOGS=${QZ_BESIDE_LOGS:-${TMPDIR:-/tmp}/qz-stages-$$}
QZ_JOINED_CPU=0
declare -A QZ_BESIDE_BEGIN

beside() {
  local name=$1 base
  shift
  base=$QZ_BESIDE_LOGS/$name
  mkdir -p "$QZ_BESIDE_LOGS"
  rm -f "$base.done" "$base.pgid"
  echo "== '$name' begins beside the next stages $(date -u +%H:%M:%S) ($base.log)"
  (setsid bash -c '. "$0"; qz_beside_run "$@"' "$QZ_STAGES_SCRIPT" "$base" "$@" </dev/null &)
  QZ_BESIDE_BEGIN[$name]=$(date +%s)
}

qz_beside_run() {  # <base> <command...>: the job beside, in its own session
  local base=$1 status=0
  shift
  echo "$$" >"$base.pgid"
  nice -n 19 "$@" >"$base.log" 2>&1 || status=$?
  echo "$status $(qz_children_cpu)" >"$base.tmp"
  mv "$base.tmp" "$base.done"
}

joined() {
  local name=$1 base=$QZ_BESIDE_LOGS/$1 status cpu
  # The session leader writes the result last: gone without one, the job was killed.
  while [ ! -f "$base.done" ]; do
    if [ -f "$base.pgid" ] && ! kill -0 "$(cat "$base.pgid")" 2>/dev/null; then
      [ -f "$base.done" ] && break
      echo "'$name' ended without a result" >&2
      cat "$base.log"
      unset "QZ_BESIDE_BEGIN[$name]"
      return 1
    fi
    sleep 1
  done
  read -r status cpu <"$base.done"
  cat "$base.log"
  QZ_JOINED_CPU=$((QZ_JOINED_CPU + cpu))
  echo "== '$name' ran $(($(date +%s) - QZ_BESIDE_BEGIN[$name])) s in all, CPU $cpu s$([ "$status" -eq 0 ] || echo ", failed (status $status)")"
  unset "QZ_BESIDE_BEGIN[$name]"
  return "$status"
}

beside_stop() {
  local name base
  for name in "${!QZ_BESIDE_BEGIN[@]}"; do
    base=$QZ_BESIDE_LOGS/$name
    if [ -f "$base.pgid" ] && [ ! -f "$base.done" ]; then
      kill -TERM -- "-$(cat "$base.pgid")" 2>/dev/null || true
      echo "== '$name' stopped: a stage in front of it failed"
    fi
  done
}
