// What every fuzz target defines, and the check that turns a broken promise into a crash.
#ifndef KESTRUNE_FUZZ_FUZZ_TARGET_H_
#define KESTRUNE_FUZZ_FUZZ_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Runs one input. Linked with libFuzzer's main in the fuzz build and with replay_main.cc, which
// runs the files of a corpus, everywhere else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Aborts, naming the condition, when it does not hold: the fuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#endif  // KESTRUNE_FUZZ_FUZZ_TARGET_H_
