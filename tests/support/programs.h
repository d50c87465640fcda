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
    // The first calloc of a run failing: lexomat's table, the slots of lexomat-all's blocks.
    const char *first_calloc_message;
    int first_calloc_exit_code;
    // lexomat-all's block size (the environment's LEXOMAT_BLOCK_SIZE, bytes) and way of
    // counting on several threads (LEXOMAT_SHARING: "tables" or "parts"); empty: unset.
    std::string block_size = "";
    std::string sharing = "";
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

// lexomat-all in its ways of counting, each a row: as it starts for a small text (one thread),
// on two and seven threads with blocks made small, so that the blocks' edges fall inside lines,
// long lines, runs of a word and CRLF pairs, each thread counting into a table of its own or
// each counting a part of the words, and on one thread with small blocks. The listing is the
// same in every one.
inline Program all_counting(const char *jobs, const char *block_size, const char *sharing = "") {
    Program row = kAll;
    row.arguments = {jobs};
    row.block_size = block_size;
    row.sharing = sharing;
    return row;
}
inline const Program kAllModes[] = {
    kAll,
    all_counting("--jobs=2", "1", "parts"),
    all_counting("--jobs=7", "7", "tables"),
    all_counting("--jobs=7", "100", "parts"),
    all_counting("--jobs=2", "1000", "tables"), // more than a piece
    all_counting("--jobs=1", "7"),
};

// A row's name for a test: the program's, and its way of counting ("Jobs7Blocks100Parts").
inline std::string row_name(const Program &row) {
    std::string name = row.name;
    for (const std::string &argument : row.arguments)
        if (argument.rfind("--jobs=", 0) == 0)
            name += "_Jobs" + argument.substr(7);
    if (!row.block_size.empty())
        name += "Blocks" + row.block_size;
    if (!row.sharing.empty())
        name += row.sharing == "parts" ? "Parts" : "Tables";
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
}

// What the program writes and returns for a readable file holding `text`.
inline program_model::Outcome outcome(const Program &program, const std::string &text) {
    return program_model::run(text, program.limits);
}

} // namespace programs

#endif // LEXOMAT_TESTS_PROGRAMS_H
