#!/usr/bin/env bash
# The Debian package as a user gets it: builds it (CPack), checks it
# (desktop-file-validate, appstreamcli, lintian with its default profile,
# failing on errors), installs it with apt, runs the installed program as an
# unprivileged user on the practice game under Xvfb (first start, browser
# sandbox, a map dug), and removes it again. Runs as root, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-test.sh installs a package: run it as root" >&2; exit 1; }

scripts/install-deps.sh
scripts/build.sh
cmake --build build --target package
version=$(sed -n 's/^project(webgame_assistant VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$PWD/build/webgame-assistant_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no package at $deb" >&2; exit 1; }

echo "== files of $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print $6}'
echo "== checks"
# One version everywhere the package states it.
[ "$(dpkg-parsechangelog -l dist/changelog -S Version)" = "$version" ] ||
    { echo "dist/changelog's newest entry is not version $version" >&2; exit 1; }
grep -q "<release version=\"$version\"" dist/*.metainfo.xml ||
    { echo "the metainfo has no release $version" >&2; exit 1; }
grep -q "^$version（" dist/升级日志.txt || { echo "升级日志.txt has no section $version" >&2; exit 1; }
grep -q "^\.TH .*\"webgame-assistant $version\"" dist/webgame-assistant.1 ||
    { echo "the manual page is not of version $version" >&2; exit 1; }
desktop-file-validate dist/*.desktop
appstreamcli validate --no-net dist/*.metainfo.xml
lintian --fail-on error "$deb" 2>&1 | grep -v "^running with root privileges" || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian reports errors" >&2; exit 1; }

# An unprivileged user of our own, removed afterwards if we made it; the
# practice game copied where that user can read it.
user=webgame-package-test
made_user=0
if ! id "$user" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/sh "$user"
    made_user=1
fi
work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
    if dpkg-query -W -f='${Status}' webgame-assistant 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq webgame-assistant >/dev/null || true
    fi
    if [ "$made_user" -eq 1 ]; then userdel --remove "$user" 2>/dev/null || true; fi
}
trap cleanup EXIT
cp -r practice scripts/installed_program_check.py "$work/"
chmod -R a+rX "$work"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
[ -x /usr/bin/webgame-assistant ]

echo "== the installed program as $user"
runuser -u "$user" -- env -i HOME="$(getent passwd "$user" | cut -d: -f6)" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$work/installed_program_check.py" "$work/practice"

echo "== remove"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq webgame-assistant
[ ! -e /usr/bin/webgame-assistant ] && [ ! -e /usr/share/webgame-assistant ]
echo "package test passed"
