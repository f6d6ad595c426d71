#!/usr/bin/env bash
# The Debian package as `make package` makes it (compressed faster here): named and versioned as
# the project, depending on the packages of the libraries its programs link (found by
# dpkg-shlibdeps) and on no build-time package, recommending the fonts for Chinese, Japanese and
# Korean text and for emoji, holding exactly what `cmake --install` puts under /usr and none of
# the caches the desktop's triggers write: the manual page (which man reads without a warning),
# the copyright file and the changelog among them, both of this version.
# Arguments: the build folder, the project's version.
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
for tool in cpack:cmake dpkg-deb:dpkg man:man-db; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing: install the Debian package ${tool#*:} (make deps)"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/vasdel_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no vasdel_*.deb"; }
[ "$(basename "$deb")" = "vasdel_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vasdel ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version)"
depends=$(field Depends)
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
! grep -Eq -- '-dev( |,|$)' <<<"$depends" || fail "the package depends on a build-time package: $depends"

recommends=$(field Recommends)
for alternatives in "fonts-wqy-microhei|fonts-noto-cjk" fonts-noto-color-emoji; do
  grep -Eq "(^|, )[^,]*($alternatives)( |,|$)" <<<"$recommends" ||
    fail "the package recommends none of $alternatives: $recommends"
done

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$' | sort >"$work/packaged"
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
diff "$work/installed" "$work/packaged" >"$work/difference" ||
  { cat "$work/difference"; fail "the package holds other files than the install (< install, > package)"; }
for file in usr/share/man/man1/vasdel.1.gz usr/share/doc/vasdel/copyright usr/share/doc/vasdel/changelog.gz; do
  grep -qx "$file" "$work/packaged" || fail "the package holds no $file"
done
mkdir "$work/unpacked" && dpkg-deb -x "$deb" "$work/unpacked"
doc="$work/unpacked/usr/share/doc/vasdel"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/' ||
  fail "the copyright file is not in the machine-readable format"
[ "$(zcat "$doc/changelog.gz" | head -n 1 | sed -n 's/^vasdel (\([^)]*\)).*/\1/p')" = "$version" ] ||
  fail "the changelog's newest entry is not $version: $(zcat "$doc/changelog.gz" | head -n 1)"
man_page="$work/unpacked/usr/share/man/man1/vasdel.1.gz"
zcat "$man_page" | grep -q "^\.TH VASDEL 1 .*\"vasdel $version\"" || fail "the manual page is not of vasdel $version"
warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >"$work/manual") || fail "man cannot read the manual page: $warnings"
[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"
grep -q -- "KT_APP_ID" "$work/manual" || fail "the manual page does not name KT_APP_ID"
! grep -Eq 'mimeinfo\.cache|icon-theme\.cache' "$work/packaged" || fail "the package holds a desktop cache"
echo "package: $(basename "$deb") holds the $(wc -l <"$work/packaged") installed files and depends on $(tr ',' '\n' <<<"$depends" | wc -l) packages"
