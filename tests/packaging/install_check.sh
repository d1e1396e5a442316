#!/usr/bin/env bash
# usage: install_check.sh BUILD_DIR PREFIX WITH_VIEWER(0|1)
# Installs the build into PREFIX and checks that every file of a desktop install is there and valid:
# programs, desktop entry, MIME type, hicolor icons, AppStream metainfo, man page.
set -uo pipefail
build=$1 prefix=$2 with_viewer=$3
failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@" >/tmp/install-check.$$ 2>&1; then
    echo "ok: $what"
  else
    echo "FAILED: $what"; sed 's/^/    /' /tmp/install-check.$$; failures=$((failures + 1))
  fi
}

rm -rf "$prefix"
check "cmake --install into $prefix" cmake --install "$build" --prefix "$prefix"

id=org.dodari.Viewer
files=(bin/dodari-pak share/applications/$id.desktop share/metainfo/$id.metainfo.xml
       share/mime/packages/$id.xml share/man/man1/dodari-pak.1)
[ "$with_viewer" = 1 ] && files+=(bin/dodari)
for size in 16 24 32 48 64 128 256 512; do files+=(share/icons/hicolor/${size}x$size/apps/$id.png); done
for f in "${files[@]}"; do check "installed $f" test -s "$prefix/$f"; done
check "programs are executable" test -x "$prefix/bin/dodari-pak"
check "icon 48x48 is a 48x48 PNG" bash -c "file '$prefix/share/icons/hicolor/48x48/apps/$id.png' | grep -q 'PNG image data, 48 x 48'"

check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "desktop entry opens .pak files" grep -q '^MimeType=application/x-orv-tenvar-pak;' "$prefix/share/applications/$id.desktop"
check "MIME type globs *.pak" grep -q 'glob pattern="\*.pak"' "$prefix/share/mime/packages/$id.xml"
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
check "man page renders without warnings" bash -c "MANPAGER=cat MANWIDTH=80 man --warnings -l '$prefix/share/man/man1/dodari-pak.1' >/tmp/man.$$ 2>/tmp/man-err.$$ && grep -q 'dodari-pak - list' /tmp/man.$$ && ! test -s /tmp/man-err.$$ || { cat /tmp/man-err.$$; false; }"
check "installed dodari-pak runs" "$prefix/bin/dodari-pak" --version

rm -f /tmp/install-check.$$ /tmp/man.$$ /tmp/man-err.$$
if [ "$failures" -eq 0 ]; then echo "install check: every check passed"; exit 0; fi
echo "install check: $failures checks failed"; exit 1
