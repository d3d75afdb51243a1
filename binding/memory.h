// The memory a call's outputs take, claimed before any of them is made, so
// that outputs that cannot be had are exhausted memory ("Out of memory")
// rather than made: beyond what the machine has, Octave would raise its own
// error and a sanitizer abort; beyond what the system can still give, the
// allocation succeeds and the kernel's out-of-memory killer ends the host as
// the outputs are written.
#ifndef BINDING_MEMORY_H
#define BINDING_MEMORY_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <unistd.h>

namespace binding {

constexpr std::size_t kLargestSize = std::numeric_limits<std::size_t>::max();

// Bytes of memory in the machine; the largest size when it cannot be told.
inline std::size_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return kLargestSize;
  const auto n = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
  return n > kLargestSize ? kLargestSize : static_cast<std::size_t>(n);
}

// The bytes of the MemAvailable line of a /proc/meminfo text (given in kB),
// or the largest size when the text has none.
inline std::size_t mem_available_of(const char* meminfo) {
  const char* line = std::strstr(meminfo, "MemAvailable:");
  if (line == nullptr) return kLargestSize;
  unsigned long long kb = 0;
  if (std::sscanf(line + std::strlen("MemAvailable:"), "%llu", &kb) != 1) return kLargestSize;
  if (kb > kLargestSize / 1024) return kLargestSize;
  return static_cast<std::size_t>(kb) * 1024;
}

// What the system could still give (its MemAvailable), or the largest size
// where it is not told.
inline std::size_t available_memory() {
  char text[8192] = {0};
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return kLargestSize;
  const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[got] = '\0';
  return mem_available_of(text);
}

// Outputs of `bytes` in all fit in `available` with room to spare: the
// call's scratch and the host's own bookkeeping beside them, and the error
// of the system's estimate (a sixteenth of the outputs and 64 MB). The
// outputs are handed back as they were written (host_arrays.h): the call's
// peak is its outputs.
constexpr std::size_t kOutputMargin = std::size_t{64} << 20;
inline bool outputs_fit(std::size_t bytes, std::size_t available) {
  return available >= kOutputMargin && bytes <= (available - kOutputMargin) / 17 * 16;
}

// Outputs up to this size are not worth reading the system's figures for.
constexpr std::size_t kSmallOutputs = std::size_t{64} << 20;

// The bytes claimed so far by the outputs of one call: all of them together
// must fit in the machine and, once they are more than small, in what the
// system can still give.
class output_budget {
 public:
  void claim(std::size_t bytes) {
    if (bytes > physical_memory() - claimed_) throw std::bad_alloc();
    claimed_ += bytes;
    if (claimed_ > kSmallOutputs && !outputs_fit(claimed_, available_memory()))
      throw std::bad_alloc();
  }

 private:
  std::size_t claimed_ = 0;
};

}  // namespace binding

#endif
