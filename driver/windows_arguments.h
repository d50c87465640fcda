// The command line of wmain in UTF-8, for the run that takes char arguments (Windows only).
#ifndef LEXOMAT_WINDOWS_ARGUMENTS_H
#define LEXOMAT_WINDOWS_ARGUMENTS_H

namespace lexomat {

// Calls program with the wide-character arguments of wmain converted to UTF-8, and returns its
// result; an argument that does not convert is passed on empty, so it names no file.
int run_with_utf8_arguments(int argc, wchar_t **wargv, int (*program)(int, char **));

} // namespace lexomat

#endif // LEXOMAT_WINDOWS_ARGUMENTS_H
