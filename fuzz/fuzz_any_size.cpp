// libFuzzer target: the whole of lexomat-all, in process (program_harness.h). Each input becomes
// a file that lexomat::run_all reads; its standard output, standard error and exit code are
// compared byte for byte with the suite's model of the programs without limits
// (tests/support/program_model.h).
#include <cstddef>
#include <cstdint>

#include "program_harness.h"
#include "programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return program_harness::test_one_input(data, size, programs::kAll);
}
