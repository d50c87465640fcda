# The fuzz targets: each is fuzz/<target>.cpp, defining LLVMFuzzerTestOneInput, with its seed
# corpus in fuzz/corpus/<target>/ and the inputs kept from past failures, if any, in
# fuzz/regressions/<target>/. A target named here is fuzzed by .ci/fuzz (fuzz/CMakeLists.txt)
# and its inputs replayed by the suite (tests/CMakeLists.txt).
set(LEXOMAT_FUZZ_TARGETS fuzz_program fuzz_any_size fuzz_scan_table fuzz_charset)
