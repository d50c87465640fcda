// libFuzzer target: the whole of lexomat, in process (program_harness.h). Each input becomes a
// file that lexomat::run reads (the byte that draws lexomat-all's options is ignored); its
// standard output, standard error and exit code are compared byte for byte with the suite's
// model of the programs with lexomat's limits (tests/support/program_model.h): 500 distinct
// words, each counted at most 32767 times.
#include <cstddef>
#include <cstdint>

#include "program_harness.h"
#include "programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return program_harness::test_one_input(data, size, programs::kLexomat);
}
