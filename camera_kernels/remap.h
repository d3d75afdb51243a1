// Sampling an image at the pixels of a map, as a constant border does: the
// source pixel (u, v) (0-based: column u, row v) is the bilinear blend of its
// four neighbours (floor(u), floor(v)) to (floor(u) + 1, floor(v) + 1), and a
// neighbour outside the image takes the fill value. A pixel with no
// neighbour inside (−1 < u < cols and −1 < v < rows fails) or a NaN in the
// map is the fill value; a pixel on a centre (u and v whole) is that pixel,
// so that an identity map gives the image back bit for bit. With
// α = u − floor(u) and β = v − floor(v) the blend is, in double precision,
//   (((1−α)(1−β)·I00 + α(1−β)·I10) + (1−α)β·I01) + αβ·I11
// (I10 one column right, I01 one row down), then converted to the image's
// class: integers round to nearest (halves away from zero) and saturate,
// single rounds to the nearest float, double stays as computed. The fill
// value is converted the same way, before it enters a blend. Images are
// column-major rows x cols x channels, as the host keeps them; each channel
// is sampled alike.
//
// A remap plan serves many frames of one image size: the map, and for uint8
// images each pixel's tap (sampling.h): the top-left neighbour's offset and
// α, β in 1/2048ths, blended in integers. That blend is within one grey
// level of the exact rule everywhere (it differs only where the exact blend
// lies within an eighth of a level of a half). Other classes take the exact
// rule from the plan's map.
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

// The most pixels a plane of a planned image may hold: offsets are int32.
constexpr std::size_t kMostPlannedPixels = 2147483647;

// The uint8 taps of a map for images of `size` (fewer than
// kMostPlannedPixels pixels a plane): index[n] and fractions[2n], [2n + 1].
void plan_taps(ImageSize size, const double* mu, const double* mv, std::size_t count,
               unsigned threads, std::int32_t* index, std::uint16_t* fractions);

// A uint8 image sampled through a plan: its map mu, mv (read for the pixels
// at the image's edge) and taps. Whatever the taps hold, nothing outside the
// image is read.
void remap_planned(const std::uint8_t* source, ImageSize size, const double* mu,
                   const double* mv, const std::int32_t* index,
                   const std::uint16_t* fractions, std::size_t count, double fill,
                   unsigned threads, std::uint8_t* out);

}  // namespace kernels

#endif
