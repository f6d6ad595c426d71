#!/usr/bin/env bash
# The Debian package as `make package` makes it (compressed faster here): named and versioned as
# the project, depending on the packages of the libraries its programs link (found by
# dpkg-shlibdeps) and on no build-time package, holding exactly what `cmake --install` puts under
# /usr and none of the caches the desktop's triggers write.
# Arguments: the build folder, the project's version.
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
for tool in cpack:cmake dpkg-deb:dpkg; do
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

dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$' | sort >"$work/packaged"
cmake --install "$build" --prefix "$work/prefix/usr" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
diff "$work/installed" "$work/packaged" >"$work/difference" ||
  { cat "$work/difference"; fail "the package holds other files than the install (< install, > package)"; }
! grep -Eq 'mimeinfo\.cache|icon-theme\.cache' "$work/packaged" || fail "the package holds a desktop cache"
echo "package: $(basename "$deb") holds the $(wc -l <"$work/packaged") installed files and depends on $(tr ',' '\n' <<<"$depends" | wc -l) packages"
