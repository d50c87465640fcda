# Sourced by the CI scripts: a preset of CMakePresets.json configured and built in
# build-PRESET, and its tests run, with CI_JOBS parallel jobs (default: the number of processors).
#
#   preset_build PRESET [CMAKE-ARG...]   configures (the arguments added), then builds
#   preset_test PRESET [CTEST-ARG...]    runs the preset's tests
jobs=${CI_JOBS:-$(nproc)}
preset_build() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$jobs"
}
preset_test() {
    local preset=$1
    shift
    ctest --preset "$preset" -j "$jobs" "$@"
}
