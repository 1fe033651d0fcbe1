#!/usr/bin/env bash
# How much CPU the editor uses while it waits for a key: starts it in an 80 x 25 pane of a
# private tmux server, lets it idle at the command loop, prints the CPU seconds it used
# meanwhile (user + system, from /proc), then quits it with Esc and Y.
# Usage: bench/idle_cpu.sh build/velmscreen [seconds, default 5]
set -euo pipefail

binary=$(realpath "${1:?usage: $0 path/to/velmscreen [seconds]}")
seconds=${2:-5}
socket="velm-bench-$$"

tm() { LC_ALL=C.UTF-8 TMUX= tmux -u -L "$socket" -f /dev/null "$@"; }
socket_path=
# A killed server leaves its socket file behind.
trap 'tm kill-server >/dev/null 2>&1 || true; [[ -n $socket_path ]] && rm -f "$socket_path"' EXIT

# Waits up to 10 s for the pane to show one of the given texts; prints the one it found.
wait_for() {
  for _ in $(seq 200); do
    screen=$(tm capture-pane -p -t bench 2>/dev/null || true)
    for text in "$@"; do
      if [[ $screen == *"$text"* ]]; then
        echo "$text"
        return 0
      fi
    done
    sleep 0.05
  done
  echo "idle_cpu: the editor did not show: $*" >&2
  return 1
}

cpu_ticks() {
  # utime and stime, fields 14 and 15; the command name in field 2 may hold blanks.
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

status_line="F1:Help ESC Exit"
tm start-server \; set -g default-terminal tmux-256color \; set -g status off \; \
  new-session -d -s bench -x 80 -y 25 -e LC_ALL=C.UTF-8 -- "$binary"
socket_path=$(tm display-message -p '#{socket_path}')
if [[ $(wait_for "$status_line" "Press any key") != "$status_line" ]]; then
  tm send-keys -t bench Space  # past the title screen
  wait_for "$status_line" >/dev/null
fi

pid=$(tm display-message -p -t bench '#{pane_pid}')
before=$(cpu_ticks "$pid")
sleep "$seconds"
after=$(cpu_ticks "$pid")
awk -v t="$(( after - before ))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.2f s in %s s of waiting for a key\n", t / hz, s }'

tm send-keys -t bench Escape
wait_for "Are you sure" >/dev/null
tm send-keys -t bench y
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || exit 0
  sleep 0.05
done
echo "idle_cpu: the editor did not quit" >&2
exit 1
