#!/usr/bin/env bash
# Installs each package's part of the build into a scratch folder, the way the Debian packages
# are made, and checks that the desktop finds what it needs there.
#   check-install-tree.sh BUILD_DIR APP_ID VERSION ICON_SIZE...
set -euo pipefail
build="$1" app_id="$2" version="$3"
shift 3
sizes=("$@")

scratch="$(mktemp -d "${TMPDIR:-/tmp}/pivra-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

install_part() { # component, or "all" -> prints the files and links installed, relative to the root
  local dest="$scratch/$1"
  if [ "$1" = all ]; then
    cmake --install "$build" --prefix "$dest/usr" >/dev/null
  else
    cmake --install "$build" --prefix "$dest/usr" --component "$1" >/dev/null
  fi
  (cd "$dest" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
}

studio_files="$(install_part studio)"
service_files="$(install_part service)"
all_files="$(install_part all)"

# Nothing installed outside the two packages, and nothing in both.
[ "$all_files" = "$(printf '%s\n%s\n' "$studio_files" "$service_files" | sort)" ] ||
  fail "files outside the two packages: $(comm -23 <(echo "$all_files") <(printf '%s\n%s\n' "$studio_files" "$service_files" | sort) | tr '\n' ' ')"
[ -z "$(comm -12 <(echo "$studio_files") <(echo "$service_files"))" ] || fail "files in both packages"

expect() { # component file...
  local part="$1" files
  shift
  files="$([ "$part" = studio ] && echo "$studio_files" || echo "$service_files")"
  for f in "$@"; do
    grep -qxF "$f" <<<"$files" || fail "$part lacks $f"
  done
}

expect studio usr/bin/pivra-studio usr/bin/pivra usr/bin/pivra-upload usr/bin/pivra-downscale \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
  usr/share/doc/pivra-studio/copyright usr/share/doc/pivra-studio/changelog.Debian.gz
expect service usr/bin/pivra-service \
  usr/share/doc/pivra-service/copyright usr/share/doc/pivra-service/changelog.Debian.gz
[ "$(echo "$service_files" | grep -c '^usr/bin/')" = 1 ] || fail "pivra-service holds more than its program"

# Each PNG is as large as the folder it is in says.
studio="$scratch/studio/usr"
for size in "${sizes[@]}"; do
  png="$studio/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
  elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
    fail "${size}x${size} icon is $(file -b "$png")"
  fi
done

# The desktop entry starts a program of the package and names the installed icon.
desktop="$studio/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$studio/bin/$exec_program" ] || fail "Exec= names $exec_program, which is not installed"
grep -qx "Icon=$app_id" "$desktop" || fail "Icon= is not $app_id"
grep -qx "MimeType=image/jpeg;" "$desktop" || fail "the entry does not open JPEG files"

# The metadata describes this version, and the desktop's tools accept the tree as a whole.
grep -q "<release version=\"$version\"" "$studio/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo has no release $version"
zcat "$studio/share/doc/pivra-studio/changelog.Debian.gz" | head -n1 | grep -qF "pivra-studio ($version-" ||
  fail "changelog does not start with $version"
appstreamcli validate-tree --no-net "$scratch/studio" >/dev/null ||
  { appstreamcli validate-tree --no-net "$scratch/studio" || true; fail "appstreamcli validate-tree"; }

if [ "$failures" -gt 0 ]; then
  echo "$failures problem(s) in the install tree" >&2
  exit 1
fi
echo "install tree complete: $(echo "$studio_files" | wc -l) files for pivra-studio, $(echo "$service_files" | wc -l) for pivra-service"
