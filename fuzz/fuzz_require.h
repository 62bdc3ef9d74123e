// A failed check names itself on stderr, then aborts, so that the fuzzer
// keeps the input and the log says which property broke.
#pragma once

#include <cstdio>
#include <cstdlib>

#define REQUIRE(check)                                           \
    do {                                                         \
        if (!(check)) {                                          \
            std::fprintf(stderr, "check failed: %s\n", #check); \
            std::abort();                                        \
        }                                                        \
    } while (false)
