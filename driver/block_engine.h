// The block engine of lexomat-all: the text read as a sequence of streams by one reader, which
// cuts each stream into blocks where its word rule allows (block_rule.h) and hands them to
// counting threads, each block counted into a table of its own; the tables are merged into the
// run's table in the order of the blocks, so that the words stand in the order of their first
// appearance and the listing is the one a single thread would make. No word spans two streams.
#ifndef LEXOMAT_BLOCK_ENGINE_H
#define LEXOMAT_BLOCK_ENGINE_H

#include <cstddef>
#include <cstdio>

#include "block_rule.h"
#include "program.h"
#include "word_counts.h"

namespace lexomat {

struct BlockSettings {
    unsigned jobs = 0;          // threads that count: 1 starts none; 0: the cores there are
    std::size_t block_size = 0; // bytes read for a block; 0: the engine's own choice
};

constexpr unsigned kMaxJobs = 256;

// The argument --jobs=N: kSet with N in *jobs (1 to kMaxJobs), kBad for another value, kOther
// for any other argument.
enum class JobsArgument { kOther, kSet, kBad };
JobsArgument parse_jobs(const char *argument, unsigned *jobs);

// The block size set by the environment variable LEXOMAT_BLOCK_SIZE, in bytes (1 and up); 0
// when it is unset or no such number. The tests make blocks small with it, so that block edges
// fall inside lines; the listing is the same for every block size.
std::size_t block_size_from_environment();

struct StreamsCounted {
    Ending ending = kGoOn;      // or no memory, or a read error
    bool ended_at_read = false; // the last stream's text ends where the rule's pieces end
};

// Counts the words of the streams, one after another, into `words` (empty at the start).
// Every thread started is ended and every block released before it returns.
StreamsCounted count_streams(const WordRule &rule, std::FILE *const *streams, std::size_t count,
                             const BlockSettings &settings, WordCounts &words);

} // namespace lexomat

#endif // LEXOMAT_BLOCK_ENGINE_H
