#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing, so a
# machine that already has them never touches apt.
#
#   install-deps.sh           what building and running zorva-cli needs
#   install-deps.sh --tests   that, plus what the tests and benchmarks need
#   install-deps.sh --fuzz    that, plus clang for the libFuzzer targets
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config lld
  libboost-json1.81-dev libicu-dev
  libjavascriptcoregtk-4.1-dev  # JavaScript files and plugins
  libexpat1-dev  # workbook XML
  python3  # the Python bridge
  python3-shapely python3-numpy  # tests only: cross-checks of clipping, joining and transforms
)

if [ "${1:-}" = "--tests" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    libpolyclipping-dev  # reference polygon clipper, benchmarks only
    libxml2-utils librsvg2-bin  # xmllint and rsvg-convert check the SVG the exporter writes
    zlib1g-dev libssl-dev unzip zip  # reference DEFLATE, ZIP and Ed25519 implementations
    python3-ezdxf  # writes the DXF fixtures and reads them back
    python3-openpyxl  # reads back the workbooks table links write
    jq  # checks the layer-state files LAYERSTATE exports
    assimp-utils admesh  # read back the OBJ, STL, GLB and 3MF files the mesh writers make
    qpdf poppler-utils  # check and render the PDF files the writer makes
    libifcplusplus-dev  # an independent reader of the IFC files the exporter writes
    python3-open3d  # reads the PLY files the point readers and writer use, as a cross-check
    imagemagick netpbm libjpeg-turbo-progs  # make the picture decoders' fixtures (tests/IO/data/pictures)
    pngcheck python3-pil  # check and read back the PNG files the raster export writes
    python3-pyshp proj-bin  # write the shapefile fixtures; cs2cs cross-checks the UTM projection
  )
  # The agent-server tests drive zorva-cli with the official MCP client on
  # Node.js; a machine that already has node and npm (any source) keeps them.
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
elif [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-16 libclang-rt-16-dev)  # libFuzzer targets (fuzz/)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--tests | --fuzz]" >&2
  exit 2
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
