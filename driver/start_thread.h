// Starting a standard thread without letting its failure escape: lexomat-all's threads are
// resources like its blocks, and a thread that cannot be had ends the run with "No Memory".
#ifndef LEXOMAT_START_THREAD_H
#define LEXOMAT_START_THREAD_H

#include <thread>
#include <utility>

namespace lexomat {

// Runs work on a new thread held by *thread; false when no thread is to be had (no memory for
// its stack or its state). Built without exceptions, that failure ends the process.
template <typename Work> bool start_thread(std::thread *thread, Work &&work) {
#if defined(__cpp_exceptions)
    try {
#endif
        *thread = std::thread(std::forward<Work>(work));
#if defined(__cpp_exceptions)
    } catch (...) {
        return false;
    }
#endif
    return true;
}

} // namespace lexomat

#endif // LEXOMAT_START_THREAD_H
