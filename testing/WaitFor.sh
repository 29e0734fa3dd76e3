# Sourced by the real-window test scripts.
# wait_for SECONDS COMMAND PID: waits up to SECONDS for COMMAND (evaluated) to succeed while the
# process PID lives; fails at once when that process has ended.
wait_for() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    eval "$2" && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
