#pragma once
#include <cstdio>
#include <cstdlib>

// A property every input must keep. A violation aborts, so libFuzzer stores
// the input as a finding and the run fails.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition);                    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
