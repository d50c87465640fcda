// The run of lexomat over its command line, apart from the process: main hands it the standard
// streams, and a test or fuzzer can hand it streams of its own and read what it wrote.
#ifndef LEXOMAT_RUN_H
#define LEXOMAT_RUN_H

#include <cstdio>

namespace lexomat {

// Makes the frequency dictionary of the file argv[1]: the listing goes to out, at most one
// message to err; returns the exit code. The path is bytes on POSIX and UTF-8 on Windows.
int run(int argc, char **argv, std::FILE *out, std::FILE *err);

} // namespace lexomat

#endif // LEXOMAT_RUN_H
