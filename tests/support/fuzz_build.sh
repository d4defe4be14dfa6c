# Sourced by the fuzz scripts (tests/<area>/fuzz/run_fuzz.sh):
#   pravenor_fuzz_build <source folder> <build folder> <targets...>
# builds the fuzz targets in the sanitizer build that scripts/test makes
# (clang, -O0, AddressSanitizer and UndefinedBehaviorSanitizer, fatal; the
# libraries also carry the fuzzer's coverage, -DPRAVENOR_FUZZ=ON). A folder
# that is not such a build yet is configured as scripts/test configures it,
# so the scripts, the tests and CI share one build and its objects.
pravenor_fuzz_build() {
  fuzz_root=$1
  fuzz_build_dir=$2
  shift 2
  mkdir -p "$fuzz_build_dir"
  # Scripts may run side by side on one build folder (CI runs two at a
  # time): the configure and build hold the folder's lock, the fuzzing does
  # not.
  exec 9>"$fuzz_build_dir/.fuzz-build-lock"
  flock 9
  if ! grep -qx 'PRAVENOR_FUZZ:BOOL=ON' "$fuzz_build_dir/CMakeCache.txt" 2>/dev/null; then
    "$fuzz_root/scripts/configure-test" "$fuzz_build_dir" >/dev/null
  fi
  cmake --build "$fuzz_build_dir" --target "$@"
  flock -u 9
  exec 9>&-
}
