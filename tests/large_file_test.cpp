// A file of more than 2 GiB: a 32-bit program without large-file support cannot even open it.
// The file is a few words at its start and end with zero bytes between, made by writing past the
// end, so that it takes no disk space where the file system keeps holes. Zero bytes end a line
// for the scanner, so only the words at the two ends count.
#include "run_lexomat.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace lexomat_test;

TEST(LargeFile, FileOverTwoGibibytesIsReadToItsEnd) {
    const std::string path = Scratch::get().fresh_path();
    const std::streamoff tail_offset = std::streamoff{9} << 28; // 2.25 GiB
    {
        std::ofstream stream(std::filesystem::u8path(path), std::ios::binary);
        stream << "alpha beta\n";
        stream.seekp(tail_offset);
        stream << "\nomega gamma alpha\n";
        ASSERT_TRUE(stream) << "cannot write " << path;
    }
    std::error_code size_error;
    ASSERT_GT(std::filesystem::file_size(std::filesystem::u8path(path), size_error),
              std::uintmax_t{1} << 31);

    const auto run = run_lexomat({path});
    std::filesystem::remove(std::filesystem::u8path(path));
    expect_run(run, listing({{"alpha", 2, 0}, {"beta", 1, 0}, {"omega", 1, 0}, {"gamma", 1, 0}}),
               message::done, exit_code::success);
}

} // namespace
