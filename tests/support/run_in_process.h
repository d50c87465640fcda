// Runs a program's run function (such as lexomat::run of driver/run.h) in the test process, with
// streams of its own, as the whole-program tests run the program as a child: what it wrote on
// each stream and its exit code, and what it left behind. The test program is linked with the
// calloc and free wrappers (wrapped_alloc.h) and failalloc's descriptor count.
#ifndef LEXOMAT_TESTS_RUN_IN_PROCESS_H
#define LEXOMAT_TESTS_RUN_IN_PROCESS_H

#include <cstdio>
#include <string>
#include <vector>

#include "programs.h"

namespace lexomat_test {

using programs::Program;

struct InProcessRun {
    std::string out, err; // what the run wrote on the streams it was given
    int exit_code = -1;
    std::string own_out, own_err; // what reached the test process's own standard streams
    int live_blocks = -1;         // blocks from calloc not released at the end
    int descriptors_left = 0;     // descriptors open after the run that were not before
};

// Runs the program's run over its row's arguments and args, its calloc call fail_nth failing (0:
// none); with lost_output its listing goes to a stream that cannot be written. Scratch files go
// to the folder `dir`.
InProcessRun run_in_process(const Program &program, const std::vector<std::string> &args,
                            unsigned long fail_nth, bool lost_output, const std::string &dir);

// Sets the variable of this process's environment to value, or removes it when value is empty.
void set_environment(const std::string &name, const std::string &value);

} // namespace lexomat_test

#endif // LEXOMAT_TESTS_RUN_IN_PROCESS_H
