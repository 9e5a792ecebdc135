#!/usr/bin/env bash
# Builds and runs the icon search benchmarks: the extraction benchmark reads the icons of libwine's
# libraries and programs.
exec "$(dirname "${BASH_SOURCE[0]}")/bench-with-libwine.sh" search_bench "$@"
