#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing, so a
# machine that already has them never touches apt.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-json1.81-dev libicu-dev
  libpolyclipping-dev  # reference polygon clipper, benchmarks only
  libxml2-utils librsvg2-bin  # xmllint and rsvg-convert check the SVG the exporter writes
  zlib1g-dev libssl-dev unzip zip  # reference DEFLATE, ZIP and Ed25519 implementations, IO tests only
  libjavascriptcoregtk-4.1-dev  # JavaScript files and plugins
  python3  # the Python bridge
  python3-shapely python3-numpy  # tests only: cross-checks of clipping, joining and transforms
)

# The agent-server tests drive zorva-cli with the official MCP client on
# Node.js; a machine that already has node and npm (any source) keeps them.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
