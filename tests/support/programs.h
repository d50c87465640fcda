// The programs under test, one row each: the program (its build target's name), the arguments
// it is given before a test's own, its run in process (driver/run.h), the limits that the model
// of the programs counts it with, its usage message (what a run without arguments writes), and
// what a failure of its first calloc ends with. The whole-program tests, the fault
// tests and the fuzz harness take every fact that differs between the programs from here, so
// that a new program, or a program's new limit or message, is one row. The child-process runner
// finds a program's binary by its name (run_lexomat.h).
#ifndef LEXOMAT_TESTS_PROGRAMS_H
#define LEXOMAT_TESTS_PROGRAMS_H

#include <string>
#include <vector>

#include "program_model.h"
#include "run.h"

namespace programs {

// A program's run apart from the process: argv[0] is its name, the listing goes to out and the
// messages to err; returns the exit code.
using RunFunction = int (*)(int argc, char **argv, std::FILE *out, std::FILE *err);

struct Program {
    const char *name;                   // the program, as its build target and argv[0] name it
    std::vector<std::string> arguments; // given before a test's arguments: options, say
    RunFunction run;
    program_model::Limits limits;
    std::string usage;
    // The first calloc of a run failing: lexomat's table, lexomat-all's index.
    const char *first_calloc_message;
    int first_calloc_exit_code;
};

namespace message = program_model::message;
namespace exit_code = program_model::exit_code;

inline const Program kLexomat = {"lexomat",          {},
                                 lexomat::run,       program_model::lexomat_limits(),
                                 message::usage,     message::no_table,
                                 exit_code::no_table};
inline const Program kAll = {"lexomat-all",
                             {},
                             lexomat::run_all,
                             program_model::unlimited(),
                             message::all_usage("no file named"),
                             message::no_memory,
                             exit_code::io_or_memory};

inline const Program *const kEvery[] = {&kLexomat, &kAll};

// What the program writes and returns for a readable file holding `text`.
inline program_model::Outcome outcome(const Program &program, const std::string &text) {
    return program_model::run(text, program.limits);
}

} // namespace programs

#endif // LEXOMAT_TESTS_PROGRAMS_H
