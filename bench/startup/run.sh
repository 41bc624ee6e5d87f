#!/usr/bin/env bash
# Builds the app, the start-up benchmark and the stand-in service, and starts the app again and
# again under a private X server with a private session bus and an unlocked throw-away keyring:
# signed out (first frame of the sign-in screen) and signed in (first frame of the home screen).
# Options go to pivra-bench-startup (--runs N).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-studio pivra-bench-startup pivra-service >/dev/null
scratch="$(mktemp -d /tmp/pivra-bench-startup.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export PIVRA_SERVICE_BIN="$root/build/service/pivra-service"
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  echo -n pivra-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  exec "$0" --app "$1" "${@:2}"
' "$root/build/bench/startup/pivra-bench-startup" "$root/build/src/pivra-studio" "$@"
