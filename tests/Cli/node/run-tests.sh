#!/bin/sh
# Runs the client tests against a built zorva-cli: $1 is the program, $2 a
# scratch folder. The package lock pins the client library; npm ci installs
# exactly that into the scratch folder, so the source tree stays clean.
set -eu
cli=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cd "$work"
# npm ci only when the pinned lock changed since the last install here
# (installed.lock is written once an install has succeeded).
if ! cmp -s "$here/package-lock.json" installed.lock; then
  rm -f installed.lock
  cp "$here/package.json" "$here/package-lock.json" .
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json installed.lock
fi
cp "$here"/*.test.mjs .
ZORVA_CLI=$cli exec node --test ./*.test.mjs
