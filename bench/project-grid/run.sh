#!/usr/bin/env bash
# Builds the project-grid benchmark and the stand-in service and runs it under a private X
# server at 1200 x 720: the demo studio's 20 projects, then 500, each list scrolled from top to
# bottom. Options go to pivra-bench-project-grid (--seconds S); `--projects N` runs one size only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-bench-project-grid pivra-service >/dev/null
scratch="$(mktemp -d /tmp/pivra-bench-projects.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export PIVRA_SERVICE_BIN="$root/build/service/pivra-service"
export QT_LOGGING_RULES="pivra.*.debug=false;pivra.*.info=false"
unset DBUS_SESSION_BUS_ADDRESS
bench() {
  xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
    env QT_QPA_PLATFORM=xcb build/bench/project-grid/pivra-bench-project-grid "$@"
}
case " $* " in
  *" --projects "*) bench "$@" ;;
  *) bench --projects 20 "$@"; echo; bench --projects 500 "$@" ;;
esac
