# Shared by the real-window tests: a virtual X display of its own, the game started in it,
# real key events (XTest, through xdotool), screenshots, and waits that poll rather than
# guess (a busy machine may take many seconds for a step). Sourced by bash scripts.

XGAME_WAIT="${XGAME_WAIT:-90}"  # seconds any one step may take

xgame_fail() { echo "FAIL: $*"; exit 1; }

# Starts Xvfb on a free display (WxH); sets DISPLAY and XVFB_PID. Exits 77 (skip) when the
# server cannot start.
xgame_start_display() {
  local size="$1" fdfile="$work/display"
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (scripts/install-deps installs it)"
    exit 77
  fi
  for tool in xdotool xwd; do
    command -v "$tool" >/dev/null || xgame_fail "$tool is missing: run scripts/install-deps"
  done
  : >"$fdfile"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$fdfile" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local t=0
  while [ ! -s "$fdfile" ]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$t" -ge $((XGAME_WAIT * 10)) ]; then
      echo "SKIP: the virtual X display (Xvfb) cannot start:"; cat "$work/xvfb.log"
      exit 77
    fi
    sleep 0.1; t=$((t + 1))
  done
  export DISPLAY=":$(tr -dc 0-9 <"$fdfile")"
}

xgame_stop_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# Runs "$@" as the game in the background; its output goes to $work/stdout and $work/stderr.
xgame_run() {
  "$@" >"$work/stdout" 2>"$work/stderr" &
  GAME_PID=$!
}

# Waits for the game's window to be shown, gives it the keyboard and the pointer.
xgame_wait_window() {
  WINDOW=""
  local t=0
  while [ -z "$WINDOW" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$work/stdout" "$work/stderr"; xgame_fail "the game ended before showing its window"; }
    [ "$t" -lt "$XGAME_WAIT" ] || xgame_fail "no game window after ${XGAME_WAIT}s"
    WINDOW="$(xdotool search --onlyvisible --name '^Tembral' 2>/dev/null | head -n 1 || true)"
    [ -n "$WINDOW" ] || { sleep 1; t=$((t + 1)); }
  done
  xdotool mousemove 5 5 windowfocus --sync "$WINDOW" >/dev/null 2>&1 || true
}

# Waits until a line of the game's standard output contains TEXT (the COUNT-th such line).
xgame_wait_line() {
  local text="$1" count="${2:-1}" t=0
  until [ "$(grep -cF -- "$text" "$work/stdout")" -ge "$count" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$work/stdout"; xgame_fail "the game ended while waiting for: $text"; }
    [ "$t" -lt $((XGAME_WAIT * 10)) ] || { cat "$work/stdout"; xgame_fail "no output line with '$text' after ${XGAME_WAIT}s"; }
    sleep 0.1; t=$((t + 1))
  done
}

# A key held for SECONDS (default a tenth), as a player presses it.
xgame_key() {
  xdotool keydown "$1"; sleep "${2:-0.1}"; xdotool keyup "$1"; sleep 0.2
}

# Waits for the game to end; sets GAME_STATUS.
xgame_wait_exit() {
  local t=0
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$t" -lt $((XGAME_WAIT * 10)) ] || { kill -KILL "$GAME_PID"; xgame_fail "the game did not end after ${XGAME_WAIT}s"; }
    sleep 0.1; t=$((t + 1))
  done
  wait "$GAME_PID"; GAME_STATUS=$?
}
