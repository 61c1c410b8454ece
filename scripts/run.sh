#!/usr/bin/env bash
# Sets up the machine, builds zorva-cli in release mode and runs it.
#
# Without arguments it runs the example job: the command script
# examples/floor-plan.scr draws a small flat, the drawing is saved as
# out/floor-plan.zorva and exported as out/floor-plan.svg, and the command log
# goes to out/floor-plan.log. With arguments it runs zorva-cli with them
# (./scripts/run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVA_TESTS=OFF >/dev/null
cmake --build build/release --target zorva-cli
cli=./build/release/cli/zorva-cli

if [ $# -gt 0 ]; then
  exec "$cli" "$@"
fi

# A fresh run: saving over an earlier drawing would leave a .bak beside it.
mkdir -p out
rm -f out/floor-plan.zorva out/floor-plan.bak out/floor-plan.svg out/floor-plan.log

echo "Running examples/floor-plan.scr"
"$cli" --script examples/floor-plan.scr --out out/floor-plan.zorva >out/floor-plan.log
# The saved drawing opened again and written as SVG (empty input: no command lines).
"$cli" out/floor-plan.zorva --out out/floor-plan.svg </dev/null
echo "Command log: $(pwd)/out/floor-plan.log"
