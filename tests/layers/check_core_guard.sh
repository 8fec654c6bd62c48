#!/usr/bin/env bash
# Building a core source that includes a widget header must fail with the guard's message.
set -uo pipefail
out=$(cmake --build "$1" --target core_widget_probe 2>&1)
if grep -q "pirupo_core is logic without widgets" <<<"$out"; then
  echo "the core library refuses widget headers"
  exit 0
fi
echo "a widget header compiled in the core library (or the probe failed otherwise):"
echo "$out" | tail -20
exit 1
