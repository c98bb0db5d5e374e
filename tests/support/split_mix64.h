// A seeded source of test inputs: SplitMix64 gives the same numbers from the same seed on every
// platform and standard library, which the distributions of <random> do not promise.
#ifndef KESTRUNE_TESTS_SUPPORT_SPLIT_MIX64_H_
#define KESTRUNE_TESTS_SUPPORT_SPLIT_MIX64_H_

#include <cstdint>

namespace kestrune::testing {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, bound), uniform enough for test inputs. REQUIRES: bound > 0
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
  // A number in [low, high], the whole 64-bit range included.
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) +
                                     (span == 0 ? Next() : Next() % span));
  }
  bool Coin() { return (Next() & 1) != 0; }

 private:
  std::uint64_t state_;
};

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_SPLIT_MIX64_H_
