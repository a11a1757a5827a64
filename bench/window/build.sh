# Sourced by the window benchmarks: builds the editor, the demo generator
# and the yardsticks in build-bench (Release).
jobs="$(script/jobs)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs" --target sprcut make_demo yardstick first_frame >/dev/null
