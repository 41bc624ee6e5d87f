#!/bin/sh
# Runs one test with a fresh, private HOME, so nothing a test writes (the upload queue in
# Documents, caches, settings) reaches the user's home or leaks from one run into the next.
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/pivra-test-home.XXXXXX")"
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
"$@"
