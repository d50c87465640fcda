#include "streams.h"

#include <cerrno>

namespace lexomat {
namespace {

// The driver keeps one input open at a time; a few slots leave room to spare.
constexpr int kMaxStreams = 8;
std::FILE *open_streams[kMaxStreams];

} // namespace

std::FILE *open_stream(const char *path, const char *mode) {
    for (std::FILE *&slot : open_streams) {
        if (slot == nullptr) {
            slot = std::fopen(path, mode);
            return slot;
        }
    }
    errno = EMFILE;
    return nullptr;
}

int close_stream(std::FILE *stream) {
    for (std::FILE *&slot : open_streams) {
        if (slot == stream) {
            slot = nullptr;
            break;
        }
    }
    return std::fclose(stream);
}

void close_nonstandard_streams() {
    for (std::FILE *&slot : open_streams) {
        if (slot != nullptr) {
            std::fclose(slot);
            slot = nullptr;
        }
    }
}

} // namespace lexomat
