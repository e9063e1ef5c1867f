#!/usr/bin/env bash
# Runs a test program on an emulated processor without AVX2 (or any AVX), so that the portable loops the vector
# kernels choose on such machines are tested too: the machines the suite runs on mostly have AVX2 and would only
# ever take the vector paths.
set -euo pipefail
emulator=$(command -v qemu-x86_64 || true)
if [ -z "$emulator" ]; then
  echo "qemu-x86_64 is missing (scripts/setup installs qemu-user): the portable loops are not tested" >&2
  exit 77
fi
exec "$emulator" -cpu Nehalem "$@"
