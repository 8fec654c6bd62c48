#pragma once
// What every fuzz target uses: a check that stops the run, naming itself, with
// the input kept by the fuzzer.

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool ok, const char* what, const char* file, int line)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition) fuzzCheck(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
