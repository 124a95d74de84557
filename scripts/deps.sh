#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  libpq-dev postgresql-15 postgresql-client-15 postgresql-contrib
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxlsxwriter-dev zlib1g-dev nlohmann-json3-dev libxml2-dev libcurl4-openssl-dev
  libssh-dev libssl-dev libcpp-httplib-dev libpcre2-dev openssl openssh-server openssh-client
  fonts-dejavu-core poppler-utils unzip xvfb xauth x11-apps x11-utils imagemagick python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
