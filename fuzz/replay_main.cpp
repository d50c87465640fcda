// A main for a fuzz target built without libFuzzer: hands each file given, or each file of a
// folder given (in name order), to LLVMFuzzerTestOneInput once, so that the suite replays the
// seed corpus and the inputs kept from past failures with the ordinary compiler. A failing input
// ends the process as it would the fuzzer (the target aborts or traps); a file that cannot be
// read, or no input at all, fails too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    std::vector<fs::path> inputs;
    for (int k = 1; k < argc; ++k) {
        const fs::path given = fs::u8path(argv[k]);
        std::error_code error;
        if (!fs::is_directory(given, error)) {
            inputs.push_back(given);
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry &entry : fs::directory_iterator(given, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "replay: cannot list %s\n", argv[k]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no input given\n");
        return 1;
    }
    for (const fs::path &path : inputs) {
        std::ifstream stream(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
        if (!stream.good() && !stream.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.u8string().c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s\n", path.u8string().c_str());
        // A copy of its own, as libFuzzer gives, so that a read past the end shows.
        std::vector<std::uint8_t> data(bytes.size());
        if (!bytes.empty())
            std::memcpy(data.data(), bytes.data(), bytes.size());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
