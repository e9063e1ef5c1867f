#!/usr/bin/env bash
# Runs a test program on an emulated processor without AVX2 (or any AVX), so that the portable loops the vector
# kernels choose on such machines are tested too: the machines the suite runs on mostly have AVX2 and would only
# ever take the vector paths. QUORVEX_EMULATED_CPU names another processor of qemu's, e.g. Haswell (AVX2 without
# AVX-512) for the AVX2 forms of kernels that take AVX-512 where they find it.
set -euo pipefail
emulator=$(command -v qemu-x86_64 || true)
if [ -z "$emulator" ]; then
  echo "qemu-x86_64 is missing (scripts/setup installs qemu-user): the portable loops are not tested" >&2
  exit 77
fi
exec "$emulator" -cpu "${QUORVEX_EMULATED_CPU:-Nehalem}" "$@"
