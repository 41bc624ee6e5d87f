#!/usr/bin/env bash
# Builds the project-grid benchmark and the stand-in service and runs it under a private X
# server at 1200 x 720: the demo studio's 20 projects, then 500, each list scrolled from top to
# bottom. Options go to pivra-bench-project-grid (--seconds S); `--projects N` runs one size only.
set -euo pipefail
run="$(dirname "${BASH_SOURCE[0]}")/../common/run-scroll-bench.sh"
case " $* " in
  *" --projects "*) "$run" pivra-bench-project-grid "$@" ;;
  *) "$run" pivra-bench-project-grid --projects 20 "$@"; echo; "$run" pivra-bench-project-grid --projects 500 "$@" ;;
esac
