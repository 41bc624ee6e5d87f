#!/usr/bin/env bash
# Builds the upload benchmark and the stand-in service, makes four camera-like 24 MP pictures in
# bench/out/uploads (once), and prints: the time to record 10,000 pending files, full upload
# runs against the stand-in service with and without down-scaling, and down-scaled runs over a
# throttled link with and without the next copy made ahead.
# Options go to pivra-bench-uploads (--cases LIST, --files N, --records N, --rounds N, --kbps LIST).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-bench-uploads pivra-service pivra-bench-mkjpeg >/dev/null
out="$root/bench/out/uploads"
mkdir -p "$out"
for seed in 1 2 3 4; do
  [ -s "$out/cam24-$seed.jpg" ] || build/bench/downscale/pivra-bench-mkjpeg "$out/cam24-$seed.jpg" 6000 4000 --seed "$seed" >/dev/null
done
export QT_LOGGING_RULES="pivra.*.debug=false;pivra.*.info=false"
exec build/bench/uploads/pivra-bench-uploads --service build/service/pivra-service --pictures "$out" "$@"
