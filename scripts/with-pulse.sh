#!/usr/bin/env bash
# Usage: scripts/with-pulse.sh COMMAND [ARGUMENT...]
# Runs a command with a private PulseAudio server whose only output is a null sink, so the sound
# tests play and record real audio on a machine without a sound card. The server listens on a
# socket in a private runtime folder (no network) and is stopped when the command ends.
. "$(dirname "$0")/help.sh"
set -u
runtime=$(mktemp -d /tmp/raskraska-pulse.XXXXXX)
chmod 700 "$runtime"
mkdir -p "$runtime/pulse"
export XDG_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    -L "module-null-sink sink_name=raskraska_null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native" \
    >"$runtime/pulseaudio.log" 2>&1 &
pulse_pid=$!
cleanup() { kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null; rm -rf "$runtime"; }
trap cleanup EXIT
for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if pactl info >/dev/null 2>&1; then
    pactl set-default-sink raskraska_null >/dev/null 2>&1
    export RASKRASKA_PULSE_SINK=raskraska_null
else
    echo "with-pulse: the private PulseAudio server did not start; sound tests will say so" >&2
    sed 's/^/  /' "$runtime/pulseaudio.log" >&2
fi
"$@"
