#!/usr/bin/env bash
# Builds and runs the icon search benchmarks: the extraction benchmark reads the icons of libwine's
# libraries and programs (the search tests' libwine oracle runs once it is there).
exec "$(dirname "${BASH_SOURCE[0]}")/bench-with-libwine.sh" search_bench "$@"
