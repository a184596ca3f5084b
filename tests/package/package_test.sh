#!/bin/sh
# The Debian package as lintian, a system and a user meet it: checked by
# lintian as `make deb` checks it, then in a throw-away root that dpkg
# installs into (dpkg --root): installed, its documents checked, a new
# user's drive made and the shell run on it headless to the desktop and
# through a shutdown choice, and in a window; then a newer package over it,
# whose helpers the drive made before must run; then removed, leaving no file
# of the package behind.
# Usage: tests/package/package_test.sh DEB_FOLDER (the folder build-deb.sh
# left the .deb in).
set -eu

folder=${1:?usage: package_test.sh DEB_FOLDER}
deb=$(ls "$folder"/tessarin_*.deb | head -n 1)
[ -f "$deb" ] || { echo "package test: no tessarin_*.deb in $folder" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
home=$work/home
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$home"
touch "$root/var/lib/dpkg/status"

say() { echo "package test: $*"; }
fail() {
    echo "package test: FAILED: $*" >&2
    exit 1
}
# dpkg on the throw-away root. Its database knows none of the libraries the
# package depends on (the system has them), hence --force-depends.
dpkg_root() {
    as_user=""
    [ "$(id -u)" = 0 ] || as_user=--force-not-root
    dpkg --root="$root" --log=/dev/null --force-depends $as_user "$@" >"$work/dpkg.out" 2>&1 ||
        { cat "$work/dpkg.out" >&2; fail "dpkg $*"; }
}
# The installed program, as a user with a fresh HOME starts it.
tessarin() {
    env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy "$root/usr/bin/tessarin" "$@"
}
# Runs the installed program headless on a script (the rest of the
# arguments are the script's lines) in $work.
run_script() {
    printf '%s\n' "$@" >"$work/script.txt"
    (cd "$work" && tessarin --headless --script script.txt) >"$work/out.txt" 2>"$work/err.txt" ||
        { cat "$work/err.txt" >&2; fail "the headless run ended with status $?"; }
}
# Stand-ins for the host programs the demo drive's links name, for the
# drive check.
mkdir "$work/bin"
for program in x-terminal-emulator xdg-open x-www-browser dosbox; do
    printf '#!/bin/sh\n' >"$work/bin/$program"
    chmod 755 "$work/bin/$program"
done

# lintian as `make deb` runs it: no error and no warning. Its spelling hints
# on binaries are only information, so no override names bytes of a binary
# (an override that no longer matches is a warning of its own).
say "lintian on $(basename "$deb")"
command -v lintian >/dev/null 2>&1 || fail "lintian is not installed"
lintian --fail-on error,warning --info "$folder"/tessarin_*.changes >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt" >&2; fail "lintian"; }

say "installing $(basename "$deb")"
dpkg_root -i "$deb"
[ -x "$root/usr/bin/tessarin" ] || fail "no /usr/bin/tessarin"
for helper in tessarin-command pc pc1 pc2; do
    [ -x "$root/usr/libexec/tessarin/$helper" ] || fail "no /usr/libexec/tessarin/$helper"
done

say "checking the manual page, the desktop entry and the metainfo"
page=$(zcat "$root/usr/share/man/man1/tessarin.1.gz" | groff -man -ww -z 2>&1) || fail "groff: $page"
[ -z "$page" ] || fail "the manual page: $page"
entry=$root/usr/share/applications/org.tessarin.Tessarin.desktop
metainfo=$root/usr/share/metainfo/org.tessarin.Tessarin.metainfo.xml
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt" >&2; fail "appstreamcli validate"; }
grep -q '<launchable type="desktop-id">org.tessarin.Tessarin.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not name the desktop entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
    [ -s "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon.png"
done
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"

say "a new user's first start: the drive is made, the desktop shows, choice 3 ends the shell"
drive=$home/.local/share/tessarin/drive-c
# The shutdown dialog (Esc), a choice, then "Yes".
run_script "wait 6" "screenshot desk.png" "key esc" "wait 0.3" "key 3" "wait 0.1" "click 225 205" "wait 5"
grep -qx "tessarin: made your drive C: in $drive from the demo drive" "$work/err.txt" ||
    fail "no line about the new drive: $(cat "$work/err.txt")"
# The PNG header's width and height: 640 x 480.
[ "$(od -An -tu1 -j16 -N8 "$work/desk.png" 2>/dev/null | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] ||
    fail "no 640 x 480 screenshot of the desktop"
[ "$(head -c 1 "$drive/TESSARIN/tsx.ini")" = 3 ] || fail "the shutdown choice was not kept"
PATH="$work/bin:$PATH" tessarin --check-drive >"$work/check.txt" || { cat "$work/check.txt" >&2; fail "--check-drive found problems"; }

if command -v xvfb-run >/dev/null 2>&1; then
    say "in a window (Xvfb): the picture reaches it, SIGTERM ends it"
    mkfifo "$work/window-errors"
    xvfb-run -a sh -c 'echo $$ >"$0"; exec "$@"' "$work/window.pid" \
        env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy "$root/usr/bin/tessarin" --verbose \
        2>"$work/window-errors" >/dev/null &
    window=$!
    shown=""
    while IFS= read -r line; do
        case $line in
            "tessarin: the picture goes through the "*)
                shown=$line
                kill -TERM "$(cat "$work/window.pid")" || true
                ;;
        esac
    done <"$work/window-errors"
    status=0
    wait "$window" || status=$?
    [ -n "$shown" ] || fail "the window never said how the picture reaches it"
    [ "$status" = 143 ] || fail "the window ended with status $status, not 143 (SIGTERM)"
else
    say "in a window: skipped, xvfb-run is not installed"
fi

say "a newer package over it: its helpers note that they ran"
mkdir "$work/newer"
dpkg-deb -R "$deb" "$work/newer/tree"
version=$(dpkg-deb -f "$deb" Version)
sed -i "s/^Version: .*/Version: $version+newer1/" "$work/newer/tree/DEBIAN/control"
helpers=$work/newer/tree/usr/libexec/tessarin
mv "$helpers/tessarin-command" "$helpers/tessarin-command.real"
mv "$helpers/pc" "$helpers/pc.real"
printf '#!/bin/sh\necho "new tessarin-command" >>"%s"\nexec "$0.real" "$@"\n' "$work/marks.txt" \
    >"$helpers/tessarin-command"
printf '#!/bin/sh\necho "new pc" >>"%s"\nexec "$0.real" "$@"\n' "$work/marks.txt" >"$helpers/pc"
printf '#!/bin/sh\necho "new pc1" >>"%s"\n' "$work/marks.txt" >"$helpers/pc1"
chmod 755 "$helpers/tessarin-command" "$helpers/pc" "$helpers/pc1"
(cd "$work/newer/tree" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$work/newer/tree" "$work/newer/tessarin-newer.deb" >/dev/null
dpkg_root -i "$work/newer/tessarin-newer.deb"
[ "$(dpkg --root="$root" -s tessarin | sed -n 's/^Version: //p')" = "$version+newer1" ] || fail "not upgraded"

say "the drive made before the upgrade runs the new helpers"
run_script "wait 6" "key esc" "wait 0.3" "key 1" "wait 0.1" "click 225 205" "wait 5"
marks=$(sort -u "$work/marks.txt" | tr '\n' ' ')
[ "$marks" = "new pc new pc1 new tessarin-command " ] || fail "the helpers that ran: $marks"
say "the helpers that ran: $marks"

say "removing it"
dpkg_root --purge tessarin
left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' \
    ! -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "left behind: $left"
[ -d "$drive/TESSARIN" ] || fail "the user's drive went with the package"

say "passed ($(du -k "$deb" | cut -f1) KiB package)"
