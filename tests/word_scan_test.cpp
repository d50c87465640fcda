// The word loop eight bytes at a time (take_key) against the loop a byte at a time (take_word
// with simple_word_char): the same words, the same next positions, on every machine; and the
// key's bytes by value, whatever the byte order.
#include "charclass.h"
#include "word_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using lexomat::WordKey;

// The line's bytes, its zero byte, and slack bytes behind it that are word characters, so that a
// scan that read on past the zero byte would take them.
std::vector<unsigned char> padded(const std::string &line) {
    std::vector<unsigned char> bytes;
    for (const char c : line)
        bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
    bytes.insert(bytes.end(), lexomat::kScanSlack, 'z');
    return bytes;
}

// Scans the whole line both ways and compares every word.
void expect_same_scan(const std::string &line) {
    const std::vector<unsigned char> bytes = padded(line);
    const unsigned char *plain = bytes.data(), *wide = bytes.data();
    int words = 0;
    while (*plain != 0 || *wide != 0) {
        SCOPED_TRACE("word " + std::to_string(words) + " at byte " +
                     std::to_string(plain - bytes.data()));
        const unsigned char *const start = plain;
        int length = 0;
        plain = lexomat::take_word(plain, &length, lexomat::simple_word_char);
        WordKey key;
        wide = lexomat::take_key(wide, &key);
        ASSERT_EQ(wide - bytes.data(), plain - bytes.data()) << "the next word's place";
        ASSERT_EQ(lexomat::key_length(key), length);
        const WordKey want = lexomat::key_of(start, length);
        for (int u = 0; u < 4; ++u)
            ASSERT_EQ(key.unit[u], want.unit[u]) << "unit " << u;
        ++words;
    }
}

// The 30 word bytes of a line are cut to the longest word; its key is the same on every machine.
TEST(WordLoop, KeysHoldTheBytesByValue) {
    const unsigned char word[] = "ab-cdefghijklmnopqrstuvwxyz{|}";
    const WordKey key = lexomat::key_of(word, 29);
    EXPECT_EQ(key.unit[0], 0x67666564632D6261u); // "ab-cdefg", its first byte lowest
    EXPECT_EQ(key.unit[3], (std::uint64_t{29} << 56) | 0x7C7B7A7978u);
    for (int k = 0; k < 29; ++k)
        EXPECT_EQ(lexomat::key_byte(key, k), word[k]);
    const std::vector<unsigned char> line =
        padded(std::string(reinterpret_cast<const char *>(word)));
    WordKey taken;
    lexomat::take_key(line.data(), &taken);
    EXPECT_EQ(taken.unit[0], key.unit[0]);
    EXPECT_EQ(taken.unit[3], key.unit[3]);
}

// Every byte value at every place of the first two units, after a word of each length that
// leads up to it: the classes of all 256 bytes and the mark of the first separator.
TEST(WordLoop, EveryByteAtEveryPlace) {
    for (int before = 0; before < 17; ++before)
        for (int c = 1; c < 256; ++c)
            expect_same_scan(std::string(static_cast<std::size_t>(before), 'a') +
                             static_cast<char>(c) + "bc d");
}

// Runs of every length around the longest word and the 32 bytes of a key, ended by a
// separator, by the zero byte and by the end of a unit.
TEST(WordLoop, RunsOfEveryLength) {
    for (int n = 0; n < 72; ++n) {
        const std::string run(static_cast<std::size_t>(n), '\xE9');
        for (const std::string &line : {run, run + " x", run + "\n", "-" + run + ",;" + run})
            expect_same_scan(line);
    }
}

// Random lines from bytes that sit on the classes' edges, the zero byte among them.
TEST(WordLoop, RandomLines) {
    const unsigned char pick[] = {'a',  'Z',  '-', 0x2C, 0x2E, 0x40, 0x41, 0x7F,
                                  0x80, 0xFF, ' ', '\n', '\r', '0',  0xA0, 0x00};
    // A 32-bit xorshift, the same numbers on every machine.
    std::uint64_t state = 2463534242u;
    const auto random = [&state]() {
        state ^= (state << 13) & 0xFFFFFFFFu;
        state ^= state >> 17;
        state ^= (state << 5) & 0xFFFFFFFFu;
        return state;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        const auto size = random() % 80;
        for (unsigned k = 0; k < size; ++k) {
            const auto r = random();
            // Long runs of word bytes now and then, so that words pass the longest.
            line.append(r % 7 == 0 ? static_cast<std::size_t>(r % 40) : 1,
                        static_cast<char>(pick[(r >> 8) % sizeof pick]));
        }
        expect_same_scan(line);
    }
}

} // namespace
