#!/usr/bin/env bash
# Builds the find-and-copy search benchmark and runs it over a 100,000-file card dump made once
# in bench/out/find-copy/ (git-ignored). Options go to pivra-bench-find-copy (--files N,
# --wanted N, --runs N).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build build --target pivra-bench-find-copy >/dev/null
exec "$root/build/bench/find-copy/pivra-bench-find-copy" --tree "$root/bench/out/find-copy" "$@"
