# Sourced by the fuzz scripts (tests/<area>/fuzz/run_fuzz.sh):
#   pravenor_fuzz_build <source folder> <build folder> <targets...>
# configures the clang build of the fuzz targets in <build folder> (made if
# missing) and builds the targets: AddressSanitizer and
# UndefinedBehaviorSanitizer (fatal) and the fuzzer's coverage on every
# library, compiled with PRAVENOR_FUZZ_FLAGS (default "-g -O1"). Every script configures the
# same way, so scripts given one build folder share its objects.
pravenor_fuzz_build() {
  fuzz_root=$1
  fuzz_build_dir=$2
  shift 2
  fuzz_flags=${PRAVENOR_FUZZ_FLAGS:--g -O1}
  mkdir -p "$fuzz_build_dir"
  # Scripts may run side by side on one build folder (CI runs two at a
  # time): the configure and build hold the folder's lock, the fuzzing does
  # not.
  exec 9>"$fuzz_build_dir/.fuzz-build-lock"
  flock 9
  CC=clang CXX=clang++ cmake -S "$fuzz_root" -B "$fuzz_build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$fuzz_flags" -DCMAKE_C_FLAGS_DEBUG="$fuzz_flags" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
    -DPRAVENOR_SANITIZE=ON -DPRAVENOR_FUZZ=ON -DPRAVENOR_ONLY="" >/dev/null
  cmake --build "$fuzz_build_dir" --target "$@"
  flock -u 9
  exec 9>&-
}
