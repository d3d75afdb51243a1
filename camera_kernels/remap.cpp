#include "remap.h"

#include "parallel_for.h"
#include "sampling.h"

namespace kernels {

namespace {

// Calls f(std::integral_constant<std::size_t, C>) with C the channel count
// when it is 1, 3 or 4 (known to the compiler: the loops over channels
// unroll), else 0 (any count).
template <class F>
void by_channels(std::size_t channels, F f) {
  switch (channels) {
    case 1: return f(std::integral_constant<std::size_t, 1>());
    case 3: return f(std::integral_constant<std::size_t, 3>());
    case 4: return f(std::integral_constant<std::size_t, 4>());
    default: return f(std::integral_constant<std::size_t, 0>());
  }
}

}  // namespace

template <class T>
void remap(const T* source, ImageSize size, const double* mu, const double* mv,
           std::size_t count, double fill, unsigned threads, T* out) {
  // An image without channels has an output without elements, and may come
  // without storage at all: there is no pixel to find in it.
  if (size.channels == 0) return;
  const T fill_value = to_pixel<T>(fill);
  by_channels(size.channels, [&](auto channels) {
    constexpr std::size_t C = decltype(channels)::value;
    parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
      for (std::size_t n = begin; n < end; ++n)
        sample_exact<C>(source, size, mu[n], mv[n], fill_value, count, out + n);
    });
  });
}

void plan_taps(ImageSize size, const double* mu, const double* mv, std::size_t count,
               unsigned threads, std::int32_t* index, std::uint16_t* fractions) {
  parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
      const Tap t = tap_of(mu[n], mv[n], size);
      index[n] = t.index, fractions[2 * n] = t.a, fractions[2 * n + 1] = t.b;
    }
  });
}

void remap_planned(const std::uint8_t* source, ImageSize size, const double* mu,
                   const double* mv, const std::int32_t* index,
                   const std::uint16_t* fractions, std::size_t count, double fill,
                   unsigned threads, std::uint8_t* out) {
  if (size.channels == 0) return;
  const std::uint8_t fill_value = to_pixel<std::uint8_t>(fill);
  by_channels(size.channels, [&](auto channels) {
    constexpr std::size_t C = decltype(channels)::value;
    parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
      for (std::size_t n = begin; n < end; ++n) {
        const Tap t{index[n], fractions[2 * n], fractions[2 * n + 1]};
        sample_fixed<C>(source, size, t, mu + n, mv + n, fill_value, count, out + n);
      }
    });
  });
}

template void remap<double>(const double*, ImageSize, const double*, const double*, std::size_t,
                            double, unsigned, double*);
template void remap<float>(const float*, ImageSize, const double*, const double*, std::size_t,
                           double, unsigned, float*);
template void remap<std::uint8_t>(const std::uint8_t*, ImageSize, const double*, const double*,
                                  std::size_t, double, unsigned, std::uint8_t*);
template void remap<std::uint16_t>(const std::uint16_t*, ImageSize, const double*, const double*,
                                   std::size_t, double, unsigned, std::uint16_t*);

}  // namespace kernels
