// Which instruction set the wide loops of camera_kernels run with. The map
// and the uint8 blend have paths compiled for AVX2 and AVX-512 beside the
// baseline one; each call takes the widest the processor has, unless a
// limit is set (tests compare the paths, benchmarks time them side by side).
// Every path gives the same bits: no fused multiply-add (flags.mk), the same
// operations in the same order on more lanes at a time, and integer blends.
#ifndef CAMERA_KERNELS_VECTOR_WIDTH_H
#define CAMERA_KERNELS_VECTOR_WIDTH_H

#include <atomic>

namespace kernels {

enum class Isa { baseline = 0, avx2 = 1, avx512 = 2 };

// The wide paths exist only where GCC builds x86-64 code: other compilers
// and targets (the i386 flavour, clang's fuzz and sanitizer builds) have the
// baseline one alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KERNELS_WIDE_PATHS 1
#else
#define KERNELS_WIDE_PATHS 0
#endif

// The widest path this processor runs.
inline Isa supported_isa() {
#if KERNELS_WIDE_PATHS
  static const Isa widest = __builtin_cpu_supports("avx512f") &&
                                    __builtin_cpu_supports("avx512bw") &&
                                    __builtin_cpu_supports("avx512vl")
                                ? Isa::avx512
                            : __builtin_cpu_supports("avx2") ? Isa::avx2
                                                             : Isa::baseline;
  return widest;
#else
  return Isa::baseline;
#endif
}

inline std::atomic<int>& isa_limit() {
  static std::atomic<int> limit{static_cast<int>(Isa::avx512)};
  return limit;
}

// Paths no wider than `most` from now on, for every caller (tests and
// benchmarks).
inline void limit_isa(Isa most) { isa_limit().store(static_cast<int>(most)); }

// The path a call takes: the widest supported within the limit.
inline Isa chosen_isa() {
  const int limit = isa_limit().load(), widest = static_cast<int>(supported_isa());
  return static_cast<Isa>(limit < widest ? limit : widest);
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_VECTOR_WIDTH_H
