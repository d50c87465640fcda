// The runs of lexomat and lexomat-all over their command lines, apart from the process: main
// hands them the standard streams, and a test or fuzzer can hand them streams of its own and
// read what they wrote.
#ifndef LEXOMAT_RUN_H
#define LEXOMAT_RUN_H

#include <cstdio>

namespace lexomat {

// Makes the frequency dictionary of the file argv[1]: the listing goes to out, at most one
// message to err; returns the exit code. The path is bytes on POSIX and UTF-8 on Windows.
int run(int argc, char **argv, std::FILE *out, std::FILE *err);

// As run, with a table that has no limit on the number of words or on a word's frequency.
int run_all(int argc, char **argv, std::FILE *out, std::FILE *err);

} // namespace lexomat

#endif // LEXOMAT_RUN_H
