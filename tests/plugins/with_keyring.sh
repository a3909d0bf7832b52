#!/bin/sh
# Runs one command against a throwaway Secret Service: a private D-Bus session bus with a gnome-keyring
# whose login keyring is created and unlocked here. The reader's own keyring is never touched: the daemon
# keeps its files in a temporary home that is removed afterwards, and it exits with the bus.
#
#     tests/plugins/with_keyring.sh ./plugins_secure_storage
set -eu

if [ $# -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with_keyring.sh: $tool is missing (packages dbus-daemon, gnome-keyring; see scripts/setup)" >&2
    exit 1
  fi
done

# First pass: start a private session bus and come back inside it.
if [ -z "${TIDRANEWS_KEYRING_BUS:-}" ]; then
  TIDRANEWS_KEYRING_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# Under /tmp rather than the test's own temporary folder: the daemon's control socket lives below it, and a
# socket's path may hold at most 107 bytes, which a deep build folder already exceeds. Removed on exit.
home=$(mktemp -d /tmp/tnk.XXXXXX)
trap 'rm -rf "$home"' EXIT INT TERM
chmod 700 "$home"
export HOME="$home"
export XDG_DATA_HOME="$home/data"
export XDG_CONFIG_HOME="$home/config"
export XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

# The password only protects this throwaway keyring.
eval "$(printf 'throwaway-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
export TIDRANEWS_KEYRING=1

status=0
"$@" || status=$?
exit "$status"
