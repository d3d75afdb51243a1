// Sampling an image at the pixels of a map. The source pixel (u, v) (0-based:
// column u, row v) is the bilinear blend of its four neighbours
// (floor(u), floor(v)) to (floor(u) + 1, floor(v) + 1) when all four are
// inside the image, that is 0 <= u < cols − 1 and 0 <= v < rows − 1;
// otherwise, or where the map is NaN, the output is the fill value. With
// α = u − floor(u) and β = v − floor(v) the blend is, in double precision,
//   (((1−α)(1−β)·I00 + α(1−β)·I10) + (1−α)β·I01) + αβ·I11
// (I10 one column right, I01 one row down), then converted to the image's
// class: integers round to nearest (halves away from zero) and saturate,
// single rounds to the nearest float, double stays as computed. The fill
// value is converted the same way. Images are column-major rows x cols x
// channels, as the host keeps them; each channel is sampled alike.
#ifndef CAMERA_KERNELS_REMAP_H
#define CAMERA_KERNELS_REMAP_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kernels {

// A blended value in the image's class.
template <class T>
inline T to_pixel(double x) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(x);
  } else {
    constexpr double top = static_cast<double>(std::numeric_limits<T>::max());
    // From 0.5 on, x + 0.5 never rounds across an integer, so truncating it
    // rounds halves up as std::round does for positive x; below 0.5 (and
    // for NaN) the pixel is 0. Selects rather than branches: a blend near
    // the limits is as quick as any other.
    double y = x >= 0.5 ? x + 0.5 : 0.0;
    y = y < top ? y : top;
    return static_cast<T>(y);
  }
}

struct ImageSize {
  std::size_t rows, cols, channels;
};

// out has `count` pixels per channel (the maps' element count) and the
// source's channel count. Any thread count gives the same bits.
template <class T>
void remap(const T* source, ImageSize size, const double* mu, const double* mv,
           std::size_t count, double fill, unsigned threads, T* out);

extern template void remap<double>(const double*, ImageSize, const double*, const double*,
                                   std::size_t, double, unsigned, double*);
extern template void remap<float>(const float*, ImageSize, const double*, const double*,
                                  std::size_t, double, unsigned, float*);
extern template void remap<std::uint8_t>(const std::uint8_t*, ImageSize, const double*,
                                         const double*, std::size_t, double, unsigned,
                                         std::uint8_t*);
extern template void remap<std::uint16_t>(const std::uint16_t*, ImageSize, const double*,
                                          const double*, std::size_t, double, unsigned,
                                          std::uint16_t*);

}  // namespace kernels

#endif
