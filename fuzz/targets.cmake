# The fuzz targets: each is fuzz/<target>.cpp, defining LLVMFuzzerTestOneInput, with its seed
# corpus in fuzz/corpus/<corpus>/ and the inputs kept from past failures, if any, in
# fuzz/regressions/<target>/. A target named here is fuzzed by .ci/fuzz and its inputs replayed
# by the suite (both fuzz/CMakeLists.txt).
set(LEXOMAT_FUZZ_TARGETS fuzz_program fuzz_any_size fuzz_scan_table fuzz_charset)
# The corpus of each target: the whole-program targets share one, whose inputs both read alike
# (program_harness.h); each other target has its own.
set(LEXOMAT_FUZZ_CORPUS_fuzz_program program)
set(LEXOMAT_FUZZ_CORPUS_fuzz_any_size program)
set(LEXOMAT_FUZZ_CORPUS_fuzz_scan_table fuzz_scan_table)
set(LEXOMAT_FUZZ_CORPUS_fuzz_charset fuzz_charset)
