#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6webenginecore6-bin qt6-declarative-dev
    qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    libcurl4-openssl-dev libx11-dev libxi-dev libxtst-dev libgl-dev
    xvfb xauth xdotool xclip x11-utils
    openbox metacity xfwm4 xfconf dbus-daemon trayer
    nlohmann-json3-dev fonts-wqy-zenhei python3 python3-pil libpng-dev libarchive-dev
    xdg-utils lintian desktop-file-utils appstream
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
