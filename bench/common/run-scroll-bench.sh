#!/usr/bin/env bash
# Builds one scrolling benchmark and the stand-in service, then runs the benchmark under a
# private X server (1280 x 800, Mesa) with a throw-away home and session bus.
#   bench/common/run-scroll-bench.sh TARGET [benchmark options...]
# TARGET is the benchmark's CMake target, also its executable below build/bench/<folder>/.
set -euo pipefail
target="$1"
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target "$target" pivra-service >/dev/null
binary="$(find build/bench -type f -name "$target" -perm -u+x | head -n1)"
scratch="$(mktemp -d /tmp/pivra-bench.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export PIVRA_SERVICE_BIN="$root/build/service/pivra-service"
export QT_LOGGING_RULES="pivra.*.debug=false;pivra.*.info=false"
unset DBUS_SESSION_BUS_ADDRESS
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  env QT_QPA_PLATFORM=xcb "$binary" "$@"
