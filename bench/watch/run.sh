#!/usr/bin/env bash
# Builds the folder-watch benchmark and the stand-in service and prints: the delay from a file
# being complete to its upload starting over 200 pictures copied in over a minute, and the CPU
# used while watching an idle folder of 10,000 files.
# Options go to pivra-bench-watch (--files N, --seconds S, --idle-files N, --idle-seconds S).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-bench-watch pivra-service >/dev/null
export QT_LOGGING_RULES="pivra.*.debug=false;pivra.*.info=false"
exec build/bench/watch/pivra-bench-watch --service build/service/pivra-service "$@"
