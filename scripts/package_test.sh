#!/usr/bin/env bash
# zerath installed as a user gets it: `cmake --install` into a fresh prefix,
# and the Debian package made by scripts/package.sh, taken apart with
# dpkg-deb.  Checks that every file is in place, that the manual pages
# render without a warning and name every option the programs take, that
# the desktop entry is valid, that the icons have their sizes and a
# transparent ground, that the AppStream metainfo is valid, that the
# licence is there, that the package depends on
# the shared libraries the programs use, that lintian finds no error and no
# warning in it, that a second build in another folder and a third under
# umask 077 give the same bytes,
# and that the installed programs run.
#
#   scripts/package_test.sh [BUILD-DIR]      (default: build)
#
# Needs man-db, desktop-file-utils, appstream, dpkg-dev, file and lintian
# (scripts/setup.sh installs them).  The work folder is
# BUILD-DIR/package-test/, the package's two builds are made in it.
set -uo pipefail
cd "$(dirname "$0")/.."
BIN=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "package test: no build folder ${1:-build}"; exit 1; }
OUT=$BIN/package-test
SIZES=(16 32 48 64 128 256)
export LC_ALL=C.UTF-8 MANWIDTH=80

fail() {
  printf 'package test FAILED: %s\n' "$*"
  exit 1
}
say() { printf '  %s\n' "$*"; }

for tool in man desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps file cpack lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
rm -rf "$OUT" && mkdir -p "$OUT" || fail "cannot make $OUT"

# Every file the install puts down, relative to the prefix.
expected_files() {
  printf '%s\n' bin/zerath bin/zerath-headless bin/zerath-stats bin/zerath-class share/man/man6/zerath-class.6.gz \
    share/applications/zerath.desktop share/metainfo/org.example.zerath.metainfo.xml share/doc/zerath/copyright share/doc/zerath/changelog.gz \
    share/doc/zerath/examples/zerath-class.conf \
    share/man/man1/zerath-headless.1.gz share/man/man1/zerath-stats.1.gz share/man/man6/zerath.6.gz
  local s
  for s in "${SIZES[@]}"; do printf 'share/icons/hicolor/%sx%s/apps/zerath.png\n' "$s" "$s"; done
}

# The options a program's help names (words like -s or --shot-at-wait),
# each of which its manual page must describe in an item of its own;
# "--option=VALUE" is how the headless tool's help writes any of them.
options_in() {
  grep -oE '(^|[[:space:][])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | grep -vx -- --option | sort -u
}
# described OPT PAGE: OPT is in the tag of an item (the line after .TP).
described() { awk 'tag { print } { tag = /^\.TP/ }' "$OUT/$2.txt" | grep -E -- "[ \"]$1([ =\"]|$)" >/dev/null; }

# check_tree ROOT WHAT: the installed tree under ROOT (a prefix).
check_tree() {
  local root=$1 what=$2 list page text
  list=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  [[ $list == "$(expected_files | sort)" ]] ||
    fail "$what: the files differ from the expected ones:$(diff <(expected_files | sort) <(echo "$list") | sed 's/^/\n    /')"
  for f in bin/zerath bin/zerath-headless bin/zerath-stats bin/zerath-class; do
    [[ -x $root/$f ]] || fail "$what: $f is not executable"
  done
  say "$what: $(echo "$list" | wc -l) files in place"

  # The manual pages: no warning from groff, the page's name and sections.
  for page in share/man/man6/zerath.6.gz share/man/man6/zerath-class.6.gz share/man/man1/zerath-stats.1.gz share/man/man1/zerath-headless.1.gz; do
    text=$(man --warnings -l "$root/$page" 2>"$OUT/man.stderr") || fail "$what: man -l $page failed"
    [[ -s $OUT/man.stderr ]] && fail "$what: $page renders with warnings: $(head -n 5 "$OUT/man.stderr")"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
      grep -q "^$section" <<<"$text" || fail "$what: $page has no section $section"
    done
    [[ $page == *zerath.6.gz ]] && for section in OPTIONS ACTIVITIES KEYS "RESULTS FILE" ENVIRONMENT; do
      grep -q "^$section" <<<"$text" || fail "$what: zerath(6) has no section $section"
    done
    # The source with its escaped minus signs plain, for the checks of
    # option names below (the rendered text may break a line at a hyphen).
    zcat "$root/$page" | sed 's/\\-/-/g' >"$OUT/$(basename "$page" .gz).txt"
  done
  grep -q ZERATH_SEED "$OUT/zerath.6.txt" || fail "$what: zerath(6) does not describe ZERATH_SEED"
  grep -q 'Filename for storing/appending the test data: ' "$OUT/zerath.6.txt" ||
    fail "$what: zerath(6) does not show the results file prompt"
  say "$what: the manual pages render without warnings"

  # The desktop entry: valid, and naming a program and an icon that exist.
  local entry=$root/share/applications/zerath.desktop report
  # Not even a hint (one main category only).
  report=$(desktop-file-validate "$entry" 2>&1) || fail "$what: desktop-file-validate: $report"
  [[ -z $report ]] || fail "$what: desktop-file-validate: $report"
  grep -qx 'Categories=Education;Astronomy;' "$entry" || fail "$what: the entry's categories"
  grep -qx 'Terminal=true' "$entry" || fail "$what: the entry does not ask for a terminal"
  # The terminal stays open to show where the results went.
  grep -qx 'Exec=zerath --wait-at-end' "$entry" || fail "$what: the entry does not start zerath --wait-at-end"
  grep -qx 'Icon=zerath' "$entry" || fail "$what: the entry's icon is not zerath"
  say "$what: the desktop entry is valid"

  # The metainfo of software centres: valid to the last hint (without the
  # network, which would fetch the screenshot), launching the desktop entry,
  # of the changelog's version.
  local metainfo=$root/share/metainfo/org.example.zerath.metainfo.xml
  report=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
    fail "$what: appstreamcli validate --pedantic: $report"
  grep -q '<launchable type="desktop-id">zerath.desktop</launchable>' "$metainfo" ||
    fail "$what: the metainfo does not launch zerath.desktop"
  grep -q "<release version=\"$(dpkg-parsechangelog -l share/doc/changelog -S Version)\" date=\"$(date -u -d "$(dpkg-parsechangelog -l share/doc/changelog -S Date)" +%F)\"" "$metainfo" ||
    fail "$what: the metainfo's release is not the changelog's last entry"
  say "$what: the metainfo is valid (appstreamcli validate --pedantic)"

  # The icons: PNG pictures of their sizes.
  local s png
  for s in "${SIZES[@]}"; do
    png=$root/share/icons/hicolor/${s}x$s/apps/zerath.png
    file -b "$png" | grep -q "^PNG image data, $s x $s," || fail "$what: $png is not a $s x $s PNG: $(file -b "$png")"
  done
  say "$what: icons of ${SIZES[*]} pixels"
  for s in "${SIZES[@]}"; do
    png=$root/share/icons/hicolor/${s}x$s/apps/zerath.png
    file -b "$png" | grep -q "RGBA" || fail "$what: $png has no transparency: $(file -b "$png")"
  done
  say "$what: the icons are RGBA"

  # The licence: the copyright file in Debian's machine-readable format,
  # holding the text of LICENSE.
  local copyright=$root/share/doc/zerath/copyright
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "$what: the copyright file is not in Debian's machine-readable format"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$copyright" ||
    fail "$what: the copyright file does not name the holder of LICENSE"
  diff <(sed -n '/^Permission/,$p' LICENSE) \
       <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') >/dev/null ||
    fail "$what: the copyright file does not hold the licence of LICENSE"
  [[ $(zcat "$root/share/doc/zerath/changelog.gz" | head -n 1) == "zerath ("*")"* ]] ||
    fail "$what: changelog.gz is not a Debian changelog"
  say "$what: the copyright file holds the licence, changelog.gz is there"
}

# check_programs ROOT WHAT: the installed programs run and agree with
# their manual pages.
check_programs() {
  local root=$1 what=$2 out status opt
  out=$(cd "$OUT" && env -u ZERATH_SEED PATH="$root/bin:/usr/bin:/bin" zerath -help </dev/null 2>"$OUT/zerath.stderr")
  status=$?
  ((status == 0)) || fail "$what: zerath -help ended with status $status"
  [[ $(head -n 1 <<<"$out") == "usage: zerath [-s speed] [-r r] [-v v] [-rp radx rady] [-pt dur]" ]] ||
    fail "$what: zerath -help does not show the usage text: $(head -n 2 <<<"$out")"
  [[ $out == *"Press any key to continue! " ]] || fail "$what: the usage text does not end with its prompt"
  [[ -s $OUT/zerath.stderr ]] && fail "$what: zerath -help wrote on standard error: $(head -n 3 "$OUT/zerath.stderr")"
  for opt in $(options_in <<<"$out"); do
    described "$opt" zerath.6 || fail "$what: zerath(6) does not describe $opt"
  done

  out=$("$root/bin/zerath-headless" --help) || fail "$what: zerath-headless --help ended with status $?"
  [[ $(head -n 1 <<<"$out") == "Usage: zerath-headless"* ]] || fail "$what: zerath-headless --help: $(head -n 1 <<<"$out")"
  for opt in $(options_in <<<"$out"); do
    described "$opt" zerath-headless.1 || fail "$what: zerath-headless(1) does not describe $opt"
  done

  out=$("$root/bin/zerath-stats" --help) || fail "$what: zerath-stats --help ended with status $?"
  [[ $(head -n 1 <<<"$out") == "usage: zerath-stats"* ]] || fail "$what: zerath-stats --help: $(head -n 1 <<<"$out")"
  for opt in $(options_in <<<"$out"); do
    described "$opt" zerath-stats.1 || fail "$what: zerath-stats(1) does not describe $opt"
  done
  out=$("$root/bin/zerath-class" --help </dev/null) || fail "$what: zerath-class --help ended with status $?"
  [[ $(head -n 1 <<<"$out") == "usage: zerath-class"* ]] || fail "$what: zerath-class --help: $(head -n 1 <<<"$out")"
  for opt in $(options_in <<<"$out"); do
    described "$opt" zerath-class.6 || fail "$what: zerath-class(6) does not describe $opt"
  done
  say "$what: zerath -help, zerath-headless --help, zerath-stats --help and zerath-class --help run; every option is in the manual"
}

echo "Package test"
# --- cmake --install into a fresh prefix ---------------------------------------------
cmake --install "$BIN" --prefix "$OUT/prefix" >"$OUT/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$OUT/install.log")"
check_tree "$OUT/prefix" "cmake --install"
check_programs "$OUT/prefix" "cmake --install"

# --- the Debian package ----------------------------------------------------------
# package FOLDER: the package's own build there, its .deb in FOLDER/deb.
package() {
  ./scripts/package.sh "$1" >"$1.log" 2>&1 || fail "scripts/package.sh $1 failed: $(tail -n 5 "$1.log")"
}
package "$OUT/package-a"
debs=("$OUT"/package-a/deb/zerath_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "scripts/package.sh made no single zerath_*.deb"
deb=${debs[0]}
say "package: $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zerath ]] || fail "the package is named $(field Package)"
[[ $(field Version) =~ ^[0-9]+\.[0-9]+ ]] || fail "the package's version is $(field Version)"
[[ $(dpkg-parsechangelog -l share/doc/changelog -S Version) == "$(field Version)" ]] ||
  fail "the changelog's last entry is not of version $(field Version)"
[[ $(field Section) =~ ^(games|science)$ ]] || fail "the package's section is $(field Section)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "the package has no maintainer or description"
depends=$(field Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libqrencode4 libmicrohttpd12 libfreetype6 \
           libharfbuzz0b libfribidi0 libutf8proc2 fonts-dejavu-core; do
  tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$lib" ||
    fail "the package does not depend on $lib: $depends"
done
say "Depends: $depends"
[[ $(field Recommends) == xterm\ \|*\|\ x-terminal-emulator ]] ||
  fail "the package does not recommend a terminal for its menu entry: $(field Recommends)"
say "Recommends: $(field Recommends)"

# lintian: no error and no warning; of its notes, none on hardening or on
# sections a program does not need.  The others are shown.
lintian -i -I --pedantic "$deb" >"$OUT/lintian.log" 2>&1
grep -E '^(E|W): ' "$OUT/lintian.log" && fail "lintian finds errors or warnings (see $OUT/lintian.log)"
grep -E '^I: .*(hardening-|binary-has-unneeded-section)' "$OUT/lintian.log" &&
  fail "lintian finds missing hardening or unneeded sections (see $OUT/lintian.log)"
grep -E '^[IPX]: ' "$OUT/lintian.log" | sed 's/^/  lintian note: /'
say "lintian: no errors, no warnings, hardened, no unneeded sections"

# The same bytes from a second build in another folder.
package "$OUT/package-b"
if ! cmp -s "$deb" "$OUT/package-b/deb/$(basename "$deb")"; then
  for d in a b; do
    mkdir -p "$OUT/unpacked-$d" && dpkg-deb -R "$OUT/package-$d/deb/"zerath_*.deb "$OUT/unpacked-$d"
  done
  fail "a second build gives another package: $(diff -rq "$OUT/unpacked-a" "$OUT/unpacked-b" | head -n 5)"
fi
say "a second build in another folder gives the same bytes"
# And a third under the umask 077 (folders would be drwx------).
(umask 077 && package "$OUT/package-c")
cmp -s "$deb" "$OUT/package-c/deb/$(basename "$deb")" ||
  fail "built under umask 077 the package differs: $(dpkg-deb -c "$OUT/package-c/deb/"zerath_*.deb | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/' | head -n 5)"
say "a build under umask 077 gives the same bytes"
modes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/')
[[ -z $modes ]] || fail "files of the package with other modes than 0755 and 0644: $modes"
say "folders 0755, files 0644 or 0755"
# The screenshot the metainfo names, drawn by the build.
file -b "$BIN/screenshots/training.png" | grep -q '^PNG image data, 640 x 480,' ||
  fail "the build drew no 640 x 480 screenshot: $(file -b "$BIN/screenshots/training.png")"
say "the metainfo's screenshot is drawn: $BIN/screenshots/training.png"
# Every file of the package lies under /usr, as the install put it.
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | sort)
[[ $listed == "$(expected_files | sort)" ]] ||
  fail "the package's files differ:$(diff <(expected_files | sort) <(echo "$listed") | sed 's/^/\n    /')"
dpkg-deb -x "$deb" "$OUT/extracted" || fail "dpkg-deb -x failed"
check_tree "$OUT/extracted/usr" "the package"
check_programs "$OUT/extracted/usr" "the package"
echo "package test passed"
