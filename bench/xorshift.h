// A fast, fixed-seed source of incompressible bytes for the benchmarks' own
// test files: each run makes the same data.
#pragma once

#include <cstdint>

namespace bench {

struct Xorshift {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

}  // namespace bench
