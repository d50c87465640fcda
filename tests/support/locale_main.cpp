// The main of the test programs that also run under a test locale: when the environment
// variable LEXOMAT_TEST_LOCALE names a locale L, every test runs after setlocale(LC_ALL, L), so
// that a library function that consults the locale shows by a changed result. L must be a locale
// in which isalpha accepts some byte above 0x7F (a Latin-1 one): that is checked first, as under
// the C locale nothing would show.
//
// The build makes such a locale in a folder of its own (LEXOMAT_TEST_LOCPATH, see
// tests/CMakeLists.txt), which glibc reads through LOCPATH; a locale of the system is tried when
// that one is not there. When neither can be had, the program runs no test and says why as a
// skip, or fails when the environment variable LEXOMAT_REQUIRE_LOCALE is 1 (as in CI).
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef LEXOMAT_TEST_LOCPATH
#define LEXOMAT_TEST_LOCPATH ""
#endif

namespace {

// Points setlocale at the build's locale folder; false where there is none.
bool use_build_locales() {
#ifdef _WIN32
    return false;
#else
    return LEXOMAT_TEST_LOCPATH[0] != 0 && setenv("LOCPATH", LEXOMAT_TEST_LOCPATH, 1) == 0;
#endif
}

void use_system_locales() {
#ifndef _WIN32
    unsetenv("LOCPATH");
#endif
}

// The first byte above 0x7F that isalpha accepts in the current locale, or 0.
int letter_above_ascii() {
    for (int b = 0x80; b < 0x100; ++b)
        if (std::isalpha(b))
            return b;
    return 0;
}

// Sets the locale; returns why it could not be had, or nothing.
std::string set_test_locale(const std::string &name) {
    const char *set = nullptr;
    if (use_build_locales())
        set = std::setlocale(LC_ALL, name.c_str());
    if (set == nullptr) {
        use_system_locales();
        set = std::setlocale(LC_ALL, name.c_str());
    }
    if (set == nullptr)
        return "locale " + name + " not to be had, neither from the build's locale folder \"" +
               LEXOMAT_TEST_LOCPATH + "\" nor from the system";
    const int letter = letter_above_ascii();
    if (letter == 0)
        return "locale " + name + " has no letter above 0x7F for isalpha: under it a test " +
               "shows nothing";
    std::printf("locale %s: isalpha(0x%02X) is true\n", set, static_cast<unsigned>(letter));
    return {};
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char *name = std::getenv("LEXOMAT_TEST_LOCALE");
    if (name != nullptr && name[0] != 0) {
        const std::string why = set_test_locale(name);
        if (!why.empty()) {
            const char *require = std::getenv("LEXOMAT_REQUIRE_LOCALE");
            if (require != nullptr && std::string(require) == "1") {
                std::fprintf(stderr, "FAILED: %s (LEXOMAT_REQUIRE_LOCALE=1)\n", why.c_str());
                return 1;
            }
            std::printf("[  SKIPPED ] %s\n", why.c_str()); // what ctest takes for a skip
            return 0;
        }
    }
    return RUN_ALL_TESTS();
}
