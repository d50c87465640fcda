// The Windows-only part of the programs: the command line and file names in UTF-8, through the
// wide-character interface of the system.
#ifndef LEXOMAT_WIDE_NAMES_H
#define LEXOMAT_WIDE_NAMES_H

#include <cstdio>

namespace lexomat {

// Calls program with the wide-character arguments of wmain converted to UTF-8, and returns its
// result; an argument that does not convert is passed on empty, so it names no file.
int run_with_utf8_arguments(int argc, wchar_t **wargv, int (*program)(int, char **));

// Opens the file of the UTF-8 path in binary mode by its wide-character name, so that a name in
// any script opens whatever the ANSI code page; null when it does not open.
std::FILE *open_wide(const char *path);

} // namespace lexomat

#endif // LEXOMAT_WIDE_NAMES_H
