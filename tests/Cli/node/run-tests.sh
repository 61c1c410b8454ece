#!/bin/sh
# Runs the client tests against a built zorva-cli: $1 is the program, $2 a
# scratch folder. The package lock pins the client library; npm ci installs
# exactly that into the scratch folder, so the source tree stays clean.
set -eu
cli=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.test.mjs "$work/"
cd "$work"
npm ci --no-audit --no-fund --loglevel=error
ZORVA_CLI=$cli exec node --test ./*.test.mjs
