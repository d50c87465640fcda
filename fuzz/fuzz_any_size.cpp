// libFuzzer target: the whole of lexomat-all, in process (program_harness.h). Each input draws
// options, threads and a block size, and becomes a file (or two) that lexomat::run_all reads;
// its standard output, standard error and exit code are compared byte for byte with the suite's
// model of lexomat-all with those options (tests/support/program_model.h).
#include <cstddef>
#include <cstdint>

#include "program_harness.h"
#include "programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return program_harness::test_one_input_with_options(data, size, programs::kAll);
}
