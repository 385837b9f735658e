# A private sound server for the real-sound tests and the benchmark: its own runtime folders
# under $work (so parallel runs and a desktop's own server never meet), a null sink paced by
# the system clock as a sound card is, and a native socket that only these clients use. Works
# as root (a CI machine) and as a user. Sourced by bash scripts that set $work.

# Starts the server; sets PULSE_PID and the client variables (PULSE_SERVER ...). Exits 77
# (skip) when no server program is installed.
pulse_start() {
  command -v pulseaudio >/dev/null || { echo "SKIP: pulseaudio is not installed (scripts/install-deps installs it)"; exit 77; }
  command -v parec >/dev/null || { echo "FAIL: parec is missing: run scripts/install-deps"; exit 1; }
  local dir="$work/pulse"
  mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
  chmod 700 "$dir" "$dir/runtime"
  printf 'autospawn = no\n' >"$dir/client.conf"
  export XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"
  export PULSE_CLIENTCONFIG="$dir/client.conf" PULSE_SERVER="unix:$dir/runtime/native"
  PULSE_SINK_NAME=tembral_out
  pulse_launch
}

# (Re)starts the server process itself, with the variables pulse_start set.
pulse_launch() {
  local dir="$work/pulse"
  rm -f "$dir/runtime/native"
  HOME="$dir/home" pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-null-sink sink_name=$PULSE_SINK_NAME rate=48000 channels=2" \
    -L "module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
    >>"$dir/server.log" 2>&1 &
  PULSE_PID=$!
  local t=0
  until pactl info >/dev/null 2>&1; do
    kill -0 "$PULSE_PID" 2>/dev/null || { cat "$dir/server.log"; echo "FAIL: the sound server ended at its start"; exit 1; }
    [ "$t" -lt 100 ] || { cat "$dir/server.log"; echo "FAIL: the sound server did not answer"; exit 1; }
    sleep 0.1; t=$((t + 1))
  done
}

pulse_stop() {
  [ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2>/dev/null && wait "$PULSE_PID" 2>/dev/null
  PULSE_PID=""
}

# Records the sink's monitor into $work/rec.raw with arrival times in $work/rec.times.
pulse_record() {
  local check="$1"
  rm -f "$work/rec.fifo"; mkfifo "$work/rec.fifo"
  "$check" record "$work/rec.raw" "$work/rec.times" <"$work/rec.fifo" &
  REC_PID=$!
  parec --device="$PULSE_SINK_NAME.monitor" --rate=48000 --channels=2 --format=s16le --raw \
    --latency-msec=2 >"$work/rec.fifo" 2>"$work/parec.log" &
  PAREC_PID=$!
  sleep 0.5
}

pulse_record_stop() {
  [ -n "${PAREC_PID:-}" ] && kill "$PAREC_PID" 2>/dev/null && wait "$PAREC_PID" 2>/dev/null
  [ -n "${REC_PID:-}" ] && wait "$REC_PID" 2>/dev/null
  PAREC_PID=""; REC_PID=""
}
