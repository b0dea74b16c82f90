#!/usr/bin/env bash
# Makes the Debian package from the build folder $1, unpacks it into a
# scratch root and checks what a user gets: every file in its place with its
# mode, the dependencies, the desktop entry and AppStream data valid, the
# icons of the right sizes, a stripped program without the compilers' notes,
# and no lintian error or warning (its informational tags are shown).
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

umask 022
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$scratch/out/fonaro_1.3.8_amd64.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$scratch/out")"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

expected="0755 usr/bin/fonaro
0644 usr/share/applications/fonaro.desktop
0644 usr/share/doc/fonaro/changelog.gz
0644 usr/share/doc/fonaro/copyright
0644 usr/share/icons/hicolor/128x128/apps/fonaro.png
0644 usr/share/icons/hicolor/16x16/apps/fonaro.png
0644 usr/share/icons/hicolor/256x256/apps/fonaro.png
0644 usr/share/icons/hicolor/32x32/apps/fonaro.png
0644 usr/share/icons/hicolor/48x48/apps/fonaro.png
0644 usr/share/icons/hicolor/64x64/apps/fonaro.png
0644 usr/share/icons/hicolor/scalable/apps/fonaro.svg
0644 usr/share/man/man1/fonaro.1.gz
0644 usr/share/metainfo/com.kontavo.fonaro.metainfo.xml
0644 usr/share/mime/packages/fonaro.xml"
actual="$(cd "$root" && find . -type f -printf '%m %P\n' | sed 's/^\([0-7]\{3\}\) /0\1 /' | LC_ALL=C sort -k2)"
[ "$actual" = "$expected" ] || fail "files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = fonaro ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.3.8 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends="$(field Depends)"
for dep in 'libqt6core6 (>= ' 'libqt6gui6 (>= ' 'libqt6widgets6 (>= ' 'libstdc++6' \
           'qt6-translations-l10n' 'fonts-wqy-zenhei | fonts-noto-cjk'; do
  case "$depends" in *"$dep"*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done

desktop-file-validate "$root/usr/share/applications/fonaro.desktop" || fail "desktop entry"
for line in 'Name=Fonaro' 'Name[zh_CN]=通讯录' 'GenericName=通讯录' 'Exec=fonaro %f' 'Icon=fonaro' \
            'Categories=Office;ContactManagement;' 'MimeType=text/csv;text/tab-separated-values;'; do
  grep -qxF "$line" "$root/usr/share/applications/fonaro.desktop" || fail "desktop entry lacks $line"
done
grep -q 'pattern="\*\.tab"' "$root/usr/share/mime/packages/fonaro.xml" || fail "no *.tab glob"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.kontavo.fonaro.metainfo.xml" >/dev/null \
  || fail "AppStream data"
zcat "$root/usr/share/man/man1/fonaro.1.gz" | grep -q '^\.TH FONARO 1' || fail "manual page"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/fonaro.png"
  dims="$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')"
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

readelf -h "$root/usr/bin/fonaro" | grep -q 'Type:.*DYN\|Type:.*EXEC' || fail "program is no ELF executable"
if readelf -S "$root/usr/bin/fonaro" | grep -q '\.debug_'; then fail "program not stripped"; fi
if readelf -S "$root/usr/bin/fonaro" | grep -q '\.comment'; then fail "program keeps its .comment section"; fi

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 --display-info "$deb" >"$scratch/lintian.log" 2>&1 || true
  cat "$scratch/lintian.log"
  if grep -q '^[EW]: ' "$scratch/lintian.log"; then fail "lintian errors or warnings"; fi
fi
echo "package ok"
