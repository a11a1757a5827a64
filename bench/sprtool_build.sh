# Sourced by the benchmarks that run sprtool as whole processes, from the
# tree's top: builds it in Release in BUILD (build-bench) and sets
# $sprtool, and $before to BEFORE's sprtool, another build to run beside
# this one's in the same rounds (empty when not given), both absolute.
build="${BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build "$build" -j "$(script/jobs)" --target sprtool >/dev/null
sprtool="$(cd "$build" && pwd)/sprtool"
before="${BEFORE:-}"
[ -n "$before" ] && before="$(cd "$(dirname "$before")" && pwd)/$(basename "$before")"
