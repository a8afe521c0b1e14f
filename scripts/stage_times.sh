# Sourced by .ci/run and scripts/test.sh: `stage NAME COMMAND...` runs the
# command and keeps its time; the times are printed when the script ends,
# also when a stage fails.
STAGE_TITLE=${STAGE_TITLE:-stage times}
stages=()
stage_report() {
  local status=$?
  echo "--- $STAGE_TITLE"
  printf '  %s\n' "${stages[@]}"
  echo "  total: $((SECONDS / 60)) min $((SECONDS % 60)) s"
  exit "$status"
}
trap stage_report EXIT
stage() {
  local name=$1 start=$SECONDS status=0 took
  shift
  "$@" || status=$?
  took=$((SECONDS - start))
  stages+=("$(printf '%-22s %3d min %2d s' "$name" $((took / 60)) $((took % 60)))$( ((status == 0)) || echo " (FAILED, status $status)")")
  return "$status"
}
