#!/usr/bin/env bash
# Runs the program under a headless Wayland compositor (weston): a manual start
# and a log-on start both reach a mapped top-level window, and with no tray on
# that desktop the log-on start shows its window instead of hiding in a tray.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
weston_pid=""
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
weston --backend=headless-backend.so --socket=pirupo-wl --idle-time=0 \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
# polls CONDITION-COMMAND for up to SECONDS
wait_until() {
  local seconds="$1"; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
wait_until 20 test -S "$XDG_RUNTIME_DIR/pirupo-wl" || { cat "$work/weston.log"; exit 1; }

# run NAME ARGS...: starts the program on the compositor, waits for its window,
# ends it with SIGTERM and checks it ended cleanly.
run() {
  local name="$1"; shift
  local log="$work/$name.log"
  WAYLAND_DISPLAY=pirupo-wl QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    QT_LOGGING_RULES="pirupomemo.shell.info=true" "$program" "$@" >"$log" 2>&1 &
  local pid=$!
  if ! wait_until 30 grep -q 'xdg_toplevel@[0-9]*\.set_title("ぴるぽメモ Ⅲ (Ver' "$log"; then
    echo "$name: no top-level window on the compositor"; tail -20 "$log"; kill "$pid"; exit 1
  fi
  wait_until 30 grep -q 'ready' "$log" || { echo "$name: never ready"; kill "$pid"; exit 1; }
  wait_until 30 grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$log" ||
    { echo "$name: the window never drew"; kill "$pid"; exit 1; }
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || { echo "$name: ended with $code"; tail -20 "$log"; exit 1; }
  echo "$name: window shown on Wayland, ended cleanly"
}
run manual
# The first start wrote the settings with log-on start and tray residency on.
run logon startup
