/*
 * Samples an image at a map's positions, the map cut into chunks over threads: in one step with
 * remap, or for uint8 in two. There plan_taps turns the map into an offset and two fractions per
 * pixel, and remap_planned blends frames from them. Both steps need the same map, size and count,
 * since tap n belongs to map element n.
 */
#include "remap.h"

#include "parallel_for.h"
#include "sampling.h"
#include "tap_blend.h"

namespace kernels {

template <class T>
void remap(const T* source, ImageSize size, const double* mu, const double* mv,
           std::size_t count, double fill, unsigned threads, T* out) {
  // An image without channels has an output without elements, and may come
  // without storage at all: there is no pixel to find in it.
  if (size.channels == 0) return;
  // Converted once, before the loop: for uint8 a fill of 300 becomes 255, and NaN becomes 0.
  const T fill_value = to_pixel<T>(fill);
  by_channels(size.channels, [&](auto channels) {
    constexpr std::size_t C = decltype(channels)::value;
    parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
      // n counts over the whole map, and count, not the chunk's length, is the distance between
      // the output's channel planes.
      for (std::size_t n = begin; n < end; ++n)
        sample_exact<C>(source, size, mu[n], mv[n], fill_value, count, out + n);
    });
  });
}

void plan_taps(ImageSize size, const double* mu, const double* mv, std::size_t count,
               unsigned threads, std::int32_t* index, std::uint16_t* fractions) {
  const Isa isa = chosen_isa();
  parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
    // Two fractions a pixel: the chunk beginning at pixel 1024 writes its own from element 2048.
    taps_of(isa, size, end - begin, mu + begin, mv + begin, index + begin, fractions + 2 * begin);
  });
}

void remap_planned(const std::uint8_t* source, ImageSize size, const double* mu,
                   const double* mv, const std::int32_t* index,
                   const std::uint16_t* fractions, std::size_t count, double fill,
                   unsigned threads, std::uint8_t* out) {
  if (size.channels == 0) return;
  const std::uint8_t fill_value = to_pixel<std::uint8_t>(fill);
  const Isa isa = chosen_isa();
  parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
    blend_taps(isa, source, size, index + begin, fractions + 2 * begin, mu + begin, mv + begin,
               end - begin, fill_value, count, out + begin);
  });
}

// The template's body is only in this source file, so a further pixel class needs its
// instantiation here to link.
template void remap<double>(const double*, ImageSize, const double*, const double*, std::size_t,
                            double, unsigned, double*);
template void remap<float>(const float*, ImageSize, const double*, const double*, std::size_t,
                           double, unsigned, float*);
template void remap<std::uint8_t>(const std::uint8_t*, ImageSize, const double*, const double*,
                                  std::size_t, double, unsigned, std::uint8_t*);
template void remap<std::uint16_t>(const std::uint16_t*, ImageSize, const double*, const double*,
                                   std::size_t, double, unsigned, std::uint16_t*);

}  // namespace kernels
