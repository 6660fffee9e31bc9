#!/usr/bin/env bash
# The Debian package, built from this build tree with cpack as the README's command builds it, and
# checked as a Debian system would take it: lintian reports no error or warning beyond those that
# packaging/lintian-overrides explains; the desktop entry and the AppStream metadata validate; the
# package's version is the program's, and its dependencies cover every library its files need.
# Extracted, the program draws byte for byte the build's screen, its companions lie where it looks
# for them, and the manual page names the options and exit codes of --help and installed files.
# Usage: package_test.sh BUILD_DIR SCREEN COMPANIONS COMPANION_FILE...
#   SCREEN      the build's screenshot at the clock reading 12:34:56.78
#   COMPANIONS  the folder of the program's companions, relative to the program's own folder
# Leaves its files (the package, lintian's report, the extracted tree) in ./package_test.
set -uo pipefail

readonly build_dir=$1 screen=$2 companions=$3
shift 3
readonly companion_files=("$@")
readonly work=$PWD/package_test root=$PWD/package_test/root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

{ rm -rf "$work" && mkdir -p "$work"; } || fail "cannot make $work"

cpack --config "$build_dir/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/cpack/measdemo_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
readonly deb=${debs[0]}
echo "package: $(basename "$deb")"

# Info tags are shown, and do not fail the test.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"
sed 's/^/lintian: /' "$work/lintian.txt"

dpkg-deb -x "$deb" "$root" || fail "dpkg-deb cannot extract the package"
readonly program=$root/usr/bin/measdemo
version=$(dpkg-deb -f "$deb" Version)
[ "$("$program" --version)" = "measdemo $version" ] ||
  fail "the package's version $version is not the program's: $("$program" --version)"

# Every library that an ELF file of the package links is found, for this system's architecture,
# in a package that it depends on.
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*//' -e 's/[[:space:]]//g')
[ -n "$depended" ] || fail "the package has no dependencies"
while IFS= read -r file; do
  for library in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    path=$(ldd "$file" | awk -v lib="$library" '
      $1 == lib && $2 == "=>" { print $3; exit }
      substr($1, length($1) - length(lib)) == "/" lib { print $1; exit }')
    owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(readlink -f "$path")" 2>/dev/null)
    owner=${owner%%:*}
    [ -n "$owner" ] || fail "${file#"$root"} links $library, which no package here provides"
    grep -qxF "$owner" <<<"$depended" ||
      fail "${file#"$root"} links $library of $owner, which Depends ($depends) does not name"
  done
done < <(find "$root" -type f -exec file {} + | sed -n 's/: *ELF .*dynamically linked.*//p')

desktop_entry=$root/usr/share/applications/measdemo.desktop
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate rejects the desktop entry"
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
icons=("$root"/usr/share/icons/hicolor/*/apps/"$icon".png)
[ -f "${icons[0]}" ] || fail "no icon $icon in the hicolor theme"
for file in "${icons[@]}"; do
  size=$(basename "$(dirname "$(dirname "$file")")")
  file "$file" | grep -q "PNG image data, ${size/x/ x }," || fail "${file#"$root"} is not $size"
done
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli rejects the metadata"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

# The extracted program and its twin, headless: the build's screen, byte for byte.
for file in "${companion_files[@]}"; do
  [ -f "$root/usr/bin/$companions/$file" ] ||
    fail "the companion $file is not where the program looks for it: usr/bin/$companions"
done
runs=("$program")
[ -x "$root/usr/bin/$companions/measdemo-windowed" ] &&
  runs+=("$root/usr/bin/$companions/measdemo-windowed")
for run in "${runs[@]}"; do
  name=$(basename "$run")
  "$run" --screenshot "$work/$name.png" --no-wait --mute --clock 12:34:56.78 ||
    fail "the extracted $name failed"
  cmp "$work/$name.png" "$screen" || fail "the extracted $name draws another screen"
done

# The manual page: its sections, then the options and exit codes of --help, each as it stands.
zcat "$root/usr/share/man/man1/measdemo.1.gz" >"$work/measdemo.1" || fail "no manual page"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' FILES EXAMPLES; do
  grep -qxF ".SH $section" "$work/measdemo.1" || fail "the manual page has no section $section"
done
# The text of roff lines as a reader sees it: without font changes, with plain hyphens.
plain() { sed -e 's/\\f[BIRP]//g' -e 's/\\f(CW//g' -e 's/\\[,/&]//g' -e 's/\\-/-/g'; }
# In the manual's section $1, the first $2 lines after each paragraph tag (.TP or .HP), joined.
manual_section() {
  awk -v section="$1" -v lines="$2" '
    /^\.SH / { inside = ($0 == ".SH " section); next }
    inside && /^\.(TP|HP)$/ { take = lines; item = ""; next }
    inside && take > 0 { item = item (item == "" ? "" : " ") $0; if (--take == 0) print item }
  ' "$work/measdemo.1" | plain
}
# Lines of --help's block under the heading $1, up to the next empty line.
help_block() {
  "$program" --help | awk -v heading="$1" '$0 == heading { on = 1; next } on && /^$/ { exit } on'
}

help_block 'Options:' | sed -n 's/^  \(-.*\)$/\1/p' >"$work/help-options.txt"
manual_section OPTIONS 1 >"$work/manual-options.txt"
[ -s "$work/help-options.txt" ] || fail "--help lists no options"
diff "$work/help-options.txt" "$work/manual-options.txt" ||
  fail "the manual page's options are not those of --help"

help_block 'Exit codes:' | sed -n 's/^  \([0-9][0-9]*\)  *\(.*\)$/\1 \2/p' >"$work/help-codes.txt"
manual_section '"EXIT STATUS"' 2 >"$work/manual-codes.txt"
[ -s "$work/help-codes.txt" ] || fail "--help lists no exit codes"
diff "$work/help-codes.txt" "$work/manual-codes.txt" ||
  fail "the manual page's exit codes are not those of --help"

# Every installed file that FILES names is in the package; the page only where it was built.
sed -n '/^\.SH FILES$/,/^\.SH /s/^\.I //p' "$work/measdemo.1" | plain >"$work/manual-files.txt"
[ -s "$work/manual-files.txt" ] || fail "the manual page names no files"
while IFS= read -r path; do
  case "$path" in
    */measdemo/web/) ;;
    *) [ -e "$root$path" ] || fail "the manual page names $path, which the package lacks" ;;
  esac
done <"$work/manual-files.txt"

echo "PASS"
