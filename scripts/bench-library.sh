#!/usr/bin/env bash
# Builds and runs the icon library benchmarks: the counting benchmark reads the icon groups of libwine's
# 700 or so executables, the extraction benchmark the icons of shell32.dll.
exec "$(dirname "${BASH_SOURCE[0]}")/bench-with-libwine.sh" library_bench "$@"
