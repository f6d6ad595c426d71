#!/usr/bin/env bash
# What `cmake --install` puts under a scratch prefix: the client and every module the build made,
# in the folders the client looks in; no path of the build or the checkout left in them; a desktop
# entry the desktop's validator takes, naming the program, its icon, its window's class and the
# vasdel:// links; the icon at every size it is drawn for; AppStream metainfo its validator takes,
# whose newest release is the project's version and whose screenshots are in the checkout.
# Arguments: the build folder, the checkout, the project's version, the modules' folder under the
# prefix.
set -euo pipefail
build=$1 source=$2 version=$3 moduledir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing: install the Debian package ${tool#*:} (make deps)"
done
id=dev.vasdel.Vasdel
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "the install failed"; }

[ -x "$prefix/bin/vasdel" ] || fail "no program at bin/vasdel"
modules=0
for built in "$build"/vasdel-*.so; do
  [ -e "$built" ] || continue
  modules=$((modules + 1))
  [ -f "$prefix/$moduledir/$(basename "$built")" ] || fail "the module $(basename "$built") is not installed in $moduledir"
done
[ "$modules" -gt 0 ] || fail "the build holds no modules to compare the install with"
for file in "$prefix/bin/vasdel" "$prefix/$moduledir"/*.so; do
  for folder in "$build" "$source"; do
    ! grep -qF "$(realpath "$folder")" "$file" || fail "$(basename "$file") names the folder $folder"
  done
done

entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry at share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "vasdel %u" ] || fail "the entry runs '$(key Exec)', not the program with the link as its argument"
[ "$(key Icon)" = "$id" ] || fail "the entry's icon is '$(key Icon)'"
[ "$(key StartupWMClass)" = vasdel ] || fail "the entry names the window class '$(key StartupWMClass)'"
case ";$(key MimeType)" in *";x-scheme-handler/vasdel;"*) ;; *) fail "the entry does not take vasdel:// links: $(key MimeType)" ;; esac

# A PNG's width and height are the two big-endian words after its signature and header's name.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -f "$icon" ] || fail "no $size px icon"
  [ "$(png_size "$icon")" = "${size}x$size" ] || fail "the $size px icon is $(png_size "$icon") pixels"
done
cmp -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" "$source/assets/brand/mark.svg" ||
  fail "the scalable icon is not the brand mark"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo at share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli refuses the metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches no $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is '$newest', the project's version $version"
shots=0
while read -r width height name; do
  shots=$((shots + 1))
  shot="$source/assets/desktop/screenshots/$name"
  [ -f "$shot" ] || fail "the screenshot $name is not in assets/desktop/screenshots"
  [ "$(png_size "$shot")" = "${width}x$height" ] || fail "the screenshot $name is $(png_size "$shot"), not ${width}x$height"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$shots" -gt 0 ] || fail "the metainfo shows no screenshot"
echo "files: the program, $modules modules, the entry, 10 icons and the metainfo with $shots screenshots installed and valid"
