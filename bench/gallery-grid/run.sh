#!/usr/bin/env bash
# Builds the gallery-grid benchmark and the stand-in service and runs it under a private X
# server at 1200 x 720: 5,000 images in the images grid, scrolled from top to bottom.
# Options go to pivra-bench-gallery-grid (--images N, --seconds S).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/../common/run-scroll-bench.sh" pivra-bench-gallery-grid "$@"
