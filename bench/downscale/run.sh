#!/usr/bin/env bash
# Builds the down-scaler and the benchmark tools, makes the camera-like test pictures in
# bench/out/downscale (once), and prints times, paired ratios, peak memory and PSNR.
# Options go to run.py (--rounds N, --regenerate).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
for tool in djpeg vipsthumbnail; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup" >&2; exit 1; }
done
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-downscale pivra-bench-mkjpeg pivra-bench-psnr pivra-bench-qtscale >/dev/null
exec python3 "$here/run.py" --root "$root" "$@"
