// How much memory the system could still give, so that outputs that cannot
// be had are refused before they are made: under memory pressure the
// kernel's out-of-memory killer ends the host instead of failing the
// allocation.
#ifndef CAMERA_KERNELS_AVAILABLE_MEMORY_H
#define CAMERA_KERNELS_AVAILABLE_MEMORY_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kernels {

// The bytes of the MemAvailable line of a /proc/meminfo text (given in kB),
// or the largest size when the text has none.
inline std::size_t mem_available_of(const char* meminfo) {
  const std::size_t none = std::numeric_limits<std::size_t>::max();
  const char* line = std::strstr(meminfo, "MemAvailable:");
  if (line == nullptr) return none;
  unsigned long long kb = 0;
  if (std::sscanf(line + std::strlen("MemAvailable:"), "%llu", &kb) != 1) return none;
  if (kb > none / 1024) return none;
  return static_cast<std::size_t>(kb) * 1024;
}

// MemAvailable of this system, or the largest size where it is not told.
inline std::size_t available_memory() {
  char text[8192] = {0};
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return std::numeric_limits<std::size_t>::max();
  const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[got] = '\0';
  return mem_available_of(text);
}

// Whether outputs of `bytes` in all fit: the host copies each output once as
// the call returns, so that the call's peak is twice its outputs.
inline bool outputs_fit(double bytes, std::size_t available) {
  return 2.0 * bytes <= static_cast<double>(available);
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_AVAILABLE_MEMORY_H
