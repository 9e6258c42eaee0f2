#!/usr/bin/env bash
# Checks a built mapedit Debian package as a user's machine would meet it: its metadata and
# contents, lintian (no errors and no warnings; the remaining informational tags are explained
# in packaging/lintian.md), the desktop entry and AppStream metainfo validators, and the
# programs and manual pages unpacked into a scratch root.
#
#   bash packaging/check-package.sh BUILD_DIR    (after `cmake --build BUILD_DIR --target package`)
set -euo pipefail

build=${1:?usage: check-package.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# The project's one version number, and the name Debian's tools give its package.
version=$(sed -n 's/^project(mapedit VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
deb=$build/mapedit_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "check-package: no $deb" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

field() { dpkg-deb --field "$deb" "$1"; }

echo "-- metadata"
[ "$(field Package)" = mapedit ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
depends=$(field Depends)
# Computed by dpkg-shlibdeps from the binaries: the libraries both programs link.
for library in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libfontconfig1 \
    libx11-6 libpugixml1v5 libzstd1 fonts-dejavu-core; do
    grep -q "\(^\|, \)$library\( \|,\|$\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ -n "$(field Maintainer)" ] && [ -n "$(field Section)" ] || fail "no Maintainer or Section"

echo "-- contents"
dpkg-deb --contents "$deb" >"$scratch/contents"
for path in usr/bin/mapedit usr/bin/maptool \
    usr/share/applications/local.mapedit.mapedit.desktop \
    usr/share/metainfo/local.mapedit.mapedit.metainfo.xml \
    usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/mapedit.png \
    usr/share/man/man1/mapedit.1.gz usr/share/man/man1/maptool.1.gz \
    usr/share/doc/mapedit/copyright usr/share/doc/mapedit/changelog.gz; do
    grep -q " \./$path\$" "$scratch/contents" || fail "the package lacks /$path"
done
# Nothing outside /usr, everything root's.
if awk '$6 !~ /^\.\/(usr\/.*)?$/ || $2 != "root/root"' "$scratch/contents" | grep .; then
    fail "files outside /usr or not owned by root"
fi

echo "-- lintian"
lintian --fail-on error,warning --display-level ">=warning" "$deb" 2> >(grep -v 'root privileges' >&2)

echo "-- unpacked into a scratch root"
root="$scratch/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/local.mapedit.mapedit.desktop"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/local.mapedit.mapedit.metainfo.xml" \
    >"$scratch/appstream" || { cat "$scratch/appstream"; fail "the metainfo does not validate"; }

for program in mapedit maptool; do
    "$root/usr/bin/$program" --help >"$scratch/help" || fail "$program --help failed"
    grep -q "$program" "$scratch/help" || fail "$program --help does not name the program"
    [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] ||
        fail "$program --version is not $program $version"
done
# The editor refuses what it cannot use before it opens any window.
status=0
"$root/usr/bin/mapedit" --no-such-option 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "mapedit --no-such-option exited with $status, not 2"
status=0
"$root/usr/bin/mapedit" "$scratch/no-such-folder" 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "mapedit with a missing folder exited with $status, not 1"

for page in mapedit maptool; do
    # man -l reads the compressed page; --warnings turns groff's complaints into output on
    # standard error, which must stay empty.
    MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
        >"$scratch/page" 2>"$scratch/warnings" || fail "man -l of $page.1 failed"
    [ ! -s "$scratch/warnings" ] || { cat "$scratch/warnings"; fail "$page.1 has warnings"; }
    grep -q "EXIT STATUS" "$scratch/page" || fail "$page.1 has no EXIT STATUS"
done

echo "-- $(basename "$deb") is fine"
