// The entry point of lexomat, and of lexomat-all when LEXOMAT_ALL is defined: makes a frequency
// dictionary of one text file (driver/run.cpp, driver/run_all.cpp), with the listing on standard
// output and at most one message on standard error.
#include <cstdio>

#include "run.h"

namespace {

int run_on_standard_streams(int argc, char **argv) {
#ifdef LEXOMAT_ALL
    return lexomat::run_all(argc, argv, stdout, stderr);
#else
    return lexomat::run(argc, argv, stdout, stderr);
#endif
}

} // namespace

#ifdef _WIN32
#include "wide_names.h"

// main would get its arguments in the ANSI code page, which cannot name every file; wmain gets
// them whole, and the run sees them in UTF-8.
extern "C" int wmain(int argc, wchar_t **argv) {
    return lexomat::run_with_utf8_arguments(argc, argv, run_on_standard_streams);
}
#else
int main(int argc, char **argv) {
    return run_on_standard_streams(argc, argv);
}
#endif
