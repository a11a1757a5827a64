# Sourced by the window benchmarks: builds the editor, the demo generator
# and the yardsticks (Release) in BUILD, build-bench unless set, and leaves
# its absolute path in $build.
jobs="$(script/jobs)"
build="${BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target sprcut make_demo yardstick first_frame frame_counter located_picture >/dev/null
build="$(cd "$build" && pwd)"
