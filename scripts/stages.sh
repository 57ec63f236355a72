# Stage timing shared by the test and CI commands (sourced, not run):
#   stage <name> <command...>   runs the command, prints its time and keeps it for the summary
#   stage_summary               prints every stage's time and the total (also after a failure)
QZ_STAGE_NAMES=()
QZ_STAGE_TIMES=()
QZ_STAGE_BEGIN=$(date +%s)

stage() {
  local name=$1 begin end status=0
  shift
  begin=$(date +%s)
  echo "== stage '$name' begins $(date -u +%H:%M:%S)"
  "$@" || status=$?
  end=$(date +%s)
  QZ_STAGE_NAMES+=("$name")
  QZ_STAGE_TIMES+=("$((end - begin))")
  echo "== stage '$name': $((end - begin)) s$([ "$status" -eq 0 ] || echo " (failed, status $status)")"
  return "$status"
}

stage_summary() {
  local i
  echo "== stage times"
  for i in "${!QZ_STAGE_NAMES[@]}"; do
    printf '   %-16s %5d s\n' "${QZ_STAGE_NAMES[$i]}" "${QZ_STAGE_TIMES[$i]}"
  done
  printf '   %-16s %5d s\n' total "$(($(date +%s) - QZ_STAGE_BEGIN))"
}
