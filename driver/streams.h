// The streams the driver opens itself, so that all of them can be closed at once while the
// standard input, output and error stay open.
#ifndef LEXOMAT_STREAMS_H
#define LEXOMAT_STREAMS_H

#include <cstdio>

namespace lexomat {

// fopen that remembers the stream; null when the file cannot be opened or too many are open.
std::FILE *open_stream(const char *path, const char *mode);

// fclose of a stream from open_stream; it is forgotten.
int close_stream(std::FILE *stream);

// Closes every stream from open_stream that is still open.
void close_nonstandard_streams();

} // namespace lexomat

#endif // LEXOMAT_STREAMS_H
