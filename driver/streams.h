// The streams the driver opens itself, so that all of them can be closed at once while the
// standard input, output and error stay open; and, on Windows, the command line in UTF-8.
#ifndef LEXOMAT_STREAMS_H
#define LEXOMAT_STREAMS_H

#include <cstdio>

namespace lexomat {

// fopen that remembers the stream; null when the file cannot be opened or too many are open.
// The path is bytes on POSIX and UTF-8 on Windows, where it is opened by its wide-character
// name, so that a name in any script opens whatever the ANSI code page.
std::FILE *open_stream(const char *path, const char *mode);

// fclose of a stream from open_stream; it is forgotten.
int close_stream(std::FILE *stream);

// Closes every stream from open_stream that is still open.
void close_nonstandard_streams();

#ifdef _WIN32
// Calls program with the wide-character arguments of wmain converted to UTF-8, and returns its
// result; an argument that does not convert is passed on empty, so it names no file.
int run_with_utf8_arguments(int argc, wchar_t **wargv, int (*program)(int, char **));
#endif

} // namespace lexomat

#endif // LEXOMAT_STREAMS_H
