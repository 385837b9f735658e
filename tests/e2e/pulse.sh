# A private sound server for the real-sound tests and the benchmark: its own runtime folders
# under $work (so parallel runs and a desktop's own server never meet), a null sink paced by
# the system clock as a sound card is, and a native socket that only these clients use. It asks
# for real-time scheduling as a desktop's server has it (granted to root, else as the system allows). Works
# as root (a CI machine) and as a user. Sourced by bash scripts that set $work.

# Starts the server; sets PULSE_PID and the client variables (PULSE_SERVER ...). Exits 77
# (skip) when no server program is installed.
pulse_start() {
  if [ "${SERVER:-pulseaudio}" = pulseaudio ] && ! command -v pulseaudio >/dev/null; then
    echo "SKIP: pulseaudio is not installed (scripts/install-deps installs it)"; exit 77
  fi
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

# (Re)starts the server process itself, with the variables pulse_start set. SERVER=pipewire
# runs PipeWire with its PulseAudio service instead (and its session manager, on a session
# bus of its own), the null sink then made through that service.
pulse_launch() {
  local dir="$work/pulse"
  rm -f "$dir/runtime/native"
  if [ "${SERVER:-pulseaudio}" = pipewire ]; then pipewire_launch; return; fi
  HOME="$dir/home" pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no \
    --realtime=yes --high-priority=yes --log-target=stderr \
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

pipewire_launch() {
  local dir="$work/pulse"
  for p in pipewire wireplumber pipewire-pulse dbus-run-session; do
    command -v "$p" >/dev/null || { echo "SKIP: $p is not installed (scripts/install-deps installs it)"; exit 77; }
  done
  cat >"$dir/pipewire-run" <<RUN
#!/bin/sh
echo \$\$ >"$dir/pipewire.pid"
pipewire & a=\$!
sleep 0.5
wireplumber & b=\$!
pipewire-pulse & c=\$!
trap 'kill \$c \$b \$a; wait; exit 0' TERM INT
wait
RUN
  PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR" HOME="$dir/home" dbus-run-session -- sh "$dir/pipewire-run" >>"$dir/server.log" 2>&1 &
  PULSE_PID=$!
  local t=0
  until pactl info >/dev/null 2>&1 && pactl load-module module-null-sink sink_name="$PULSE_SINK_NAME" rate=48000 channels=2 >/dev/null 2>&1; do
    kill -0 "$PULSE_PID" 2>/dev/null || { cat "$dir/server.log"; echo "FAIL: PipeWire ended at its start"; exit 1; }
    [ "$t" -lt 100 ] || { cat "$dir/server.log"; echo "FAIL: PipeWire did not answer"; exit 1; }
    sleep 0.1; t=$((t + 1))
  done
  pactl set-default-sink "$PULSE_SINK_NAME"
}

pulse_stop() {
  if [ "${SERVER:-pulseaudio}" = pipewire ] && [ -s "$work/pulse/pipewire.pid" ]; then
    kill "$(cat "$work/pulse/pipewire.pid")" 2>/dev/null
    rm -f "$work/pulse/pipewire.pid"
  fi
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
