#!/usr/bin/env bash
# Builds the gallery-grid benchmark and the stand-in service and runs it under a private X
# server at 1200 x 720: 5,000 images in the images grid, scrolled from top to bottom.
# Options go to pivra-bench-gallery-grid (--images N, --seconds S).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-bench-gallery-grid pivra-service >/dev/null
scratch="$(mktemp -d /tmp/pivra-bench-grid.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export PIVRA_SERVICE_BIN="$root/build/service/pivra-service"
export QT_LOGGING_RULES="pivra.*.debug=false;pivra.*.info=false"
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  env QT_QPA_PLATFORM=xcb build/bench/gallery-grid/pivra-bench-gallery-grid "$@"
