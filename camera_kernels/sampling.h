// One output pixel of a remap (remap.h gives the rules): the exact bilinear
// blend in double precision for every class, and the fixed-point blend of
// uint8 images through a tap (the top-left neighbour and the two fractions
// in 1/2048ths). Inline, for the loops of remap.cpp and of the fused
// rectification alike.
#ifndef CAMERA_KERNELS_SAMPLING_H
#define CAMERA_KERNELS_SAMPLING_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "remap.h"

namespace kernels {

// Calls f(std::integral_constant<std::size_t, C>) with C the channel count
// when it is 1, 3 or 4 (known to the compiler: the loops over channels
// unroll), else 0 (any count).
template <class F>
inline void by_channels(std::size_t channels, F f) {
  switch (channels) {
    case 1: return f(std::integral_constant<std::size_t, 1>());
    case 3: return f(std::integral_constant<std::size_t, 3>());
    case 4: return f(std::integral_constant<std::size_t, 4>());
    default: return f(std::integral_constant<std::size_t, 0>());
  }
}

// Where (u, v) lies: with all four neighbours inside the image, with some of
// them, or with none (NaN included).
enum class Reach { inside, edge, none };

inline Reach reach_of(double u, double v, const ImageSize& size) {
  const double cols = static_cast<double>(size.cols), rows = static_cast<double>(size.rows);
  if (u >= 0.0 && u < cols - 1.0 && v >= 0.0 && v < rows - 1.0) return Reach::inside;
  if (u > -1.0 && u < cols && v > -1.0 && v < rows) return Reach::edge;
  return Reach::none;
}

// The exact rule at (u, v) for every channel: out[c * stride] for channel c.
// A sample on a pixel's centre is that pixel, to the bit (−0, infinities and
// NaN included), whatever its neighbours hold.
template <std::size_t Channels, class T>
inline void sample_exact_edge(const T* __restrict source, const ImageSize& size, double u,
                              double v, T fill, std::size_t stride, T* __restrict out);

template <std::size_t Channels, class T>
__attribute__((always_inline)) inline void sample_exact(const T* __restrict source, const ImageSize& size, double u, double v,
                         T fill, std::size_t stride, T* __restrict out) {
  const std::size_t rows = size.rows, channels = Channels ? Channels : size.channels;
  const std::size_t plane = rows * size.cols;
  if (!(u >= 0.0 && u < static_cast<double>(size.cols) - 1.0 && v >= 0.0 &&
        v < static_cast<double>(rows) - 1.0))
    return sample_exact_edge<Channels>(source, size, u, v, fill, stride, out);
  // Truncation is floor here (u, v >= 0), and one instruction.
  const auto column = static_cast<std::size_t>(u), row = static_cast<std::size_t>(v);
  const double alpha = u - static_cast<double>(column), beta = v - static_cast<double>(row);
  const bool centre = alpha == 0.0 && beta == 0.0;
  const double w00 = (1.0 - alpha) * (1.0 - beta), w10 = alpha * (1.0 - beta);
  const double w01 = (1.0 - alpha) * beta, w11 = alpha * beta;
  const T* p = source + row + column * rows;
  for (std::size_t c = 0; c < channels; ++c, p += plane) {
    const double blend = ((w00 * static_cast<double>(p[0]) + w10 * static_cast<double>(p[rows])) +
                          w01 * static_cast<double>(p[1])) +
                         w11 * static_cast<double>(p[rows + 1]);
    out[c * stride] = centre ? p[0] : to_pixel<T>(blend);
  }
}

// The exact rule where some neighbours, or all, lie outside the image: each
// of those takes the fill value.
template <std::size_t Channels, class T>
inline void sample_exact_edge(const T* __restrict source, const ImageSize& size, double u,
                              double v, T fill, std::size_t stride, T* __restrict out) {
  const std::size_t rows = size.rows, channels = Channels ? Channels : size.channels;
  const std::size_t plane = rows * size.cols;
  if (reach_of(u, v, size) == Reach::none) {
    for (std::size_t c = 0; c < channels; ++c) out[c * stride] = fill;
    return;
  }
  const double x0 = std::floor(u), y0 = std::floor(v);
  const double alpha = u - x0, beta = v - y0;
  const bool centre = alpha == 0.0 && beta == 0.0;
  const double w00 = (1.0 - alpha) * (1.0 - beta), w10 = alpha * (1.0 - beta);
  const double w01 = (1.0 - alpha) * beta, w11 = alpha * beta;
  const bool left = x0 >= 0.0, right = x0 + 1.0 <= static_cast<double>(size.cols) - 1.0;
  const bool top = y0 >= 0.0, bottom = y0 + 1.0 <= static_cast<double>(rows) - 1.0;
  const std::ptrdiff_t i0 = static_cast<std::ptrdiff_t>(y0), j0 = static_cast<std::ptrdiff_t>(x0);
  const std::ptrdiff_t r = static_cast<std::ptrdiff_t>(rows);
  for (std::size_t c = 0; c < channels; ++c) {
    const T* p = source + c * plane;
    auto at = [&](bool in, std::ptrdiff_t i, std::ptrdiff_t j) {
      return static_cast<double>(in ? p[i + j * r] : fill);
    };
    const double blend = ((w00 * at(left && top, i0, j0) + w10 * at(right && top, i0, j0 + 1)) +
                          w01 * at(left && bottom, i0 + 1, j0)) +
                         w11 * at(right && bottom, i0 + 1, j0 + 1);
    out[c * stride] = centre ? (left && top ? p[i0 + j0 * r] : fill) : to_pixel<T>(blend);
  }
}

// The fixed-point blend of uint8 images: the fractions α, β rounded to
// multiples of 1/kScale. Its error against the exact blend is at most
// 255·(|Δα| + |Δβ|) <= 255/kScale, an eighth of a grey level: after rounding
// the two differ by at most one level, and only near a half.
constexpr int kFractionBits = 11;
constexpr std::uint32_t kScale = 1u << kFractionBits;

// The tap of a pixel: index >= 0 is the top-left neighbour's offset in a
// channel's plane with all four neighbours inside; kFill none inside;
// kEdge some (sampled again from (u, v)). a, b are the fractions in
// 1/kScale, for inside and edge alike.
constexpr std::int32_t kFill = -1, kEdge = -2;

struct Tap {
  std::int32_t index;
  std::uint16_t a, b;
};

// The image's planes must hold fewer than 2^31 pixels.
__attribute__((always_inline)) inline Tap tap_of(double u, double v, const ImageSize& size) {
  if (u >= 0.0 && u < static_cast<double>(size.cols) - 1.0 && v >= 0.0 &&
      v < static_cast<double>(size.rows) - 1.0) {
    const auto column = static_cast<std::size_t>(u), row = static_cast<std::size_t>(v);
    return {static_cast<std::int32_t>(row + column * size.rows),
            static_cast<std::uint16_t>((u - static_cast<double>(column)) * kScale + 0.5),
            static_cast<std::uint16_t>((v - static_cast<double>(row)) * kScale + 0.5)};
  }
  if (reach_of(u, v, size) == Reach::none) return {kFill, 0, 0};
  const double x0 = std::floor(u), y0 = std::floor(v);
  return {kEdge, static_cast<std::uint16_t>((u - x0) * kScale + 0.5),
          static_cast<std::uint16_t>((v - y0) * kScale + 0.5)};
}

inline std::uint8_t fixed_blend(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01,
                                std::uint32_t p11, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t top = p00 * (kScale - a) + p10 * a;
  const std::uint32_t bottom = p01 * (kScale - a) + p11 * a;
  return static_cast<std::uint8_t>((top * (kScale - b) + bottom * b + (1u << (2 * kFractionBits - 1))) >>
                                   (2 * kFractionBits));
}

// The fixed-point rule for a pixel with some neighbours outside the image.
template <std::size_t Channels>
inline void sample_fixed_edge(const std::uint8_t* __restrict source, const ImageSize& size,
                              double u, double v, std::uint32_t a, std::uint32_t b,
                              std::uint8_t fill, std::size_t stride,
                              std::uint8_t* __restrict out) {
  const std::size_t channels = Channels ? Channels : size.channels;
  if (reach_of(u, v, size) == Reach::none) {
    for (std::size_t c = 0; c < channels; ++c) out[c * stride] = fill;
    return;
  }
  const std::ptrdiff_t j0 = static_cast<std::ptrdiff_t>(std::floor(u));
  const std::ptrdiff_t i0 = static_cast<std::ptrdiff_t>(std::floor(v));
  const std::ptrdiff_t rows = static_cast<std::ptrdiff_t>(size.rows);
  const std::ptrdiff_t cols = static_cast<std::ptrdiff_t>(size.cols);
  const bool left = j0 >= 0, right = j0 + 1 < cols, top = i0 >= 0, bottom = i0 + 1 < rows;
  a = a < kScale ? a : kScale, b = b < kScale ? b : kScale;
  for (std::size_t c = 0; c < channels; ++c) {
    const std::uint8_t* p = source + c * size.rows * size.cols;
    auto at = [&](bool in, std::ptrdiff_t i, std::ptrdiff_t j) -> std::uint32_t {
      return in ? p[i + j * rows] : fill;
    };
    out[c * stride] = fixed_blend(at(left && top, i0, j0), at(right && top, i0, j0 + 1),
                                  at(left && bottom, i0 + 1, j0), at(right && bottom, i0 + 1, j0 + 1),
                                  a, b);
  }
}

// The fixed-point rule at a tap; *u and *v are read only for an edge tap
// (the map's memory is left alone for the others). An index that cannot be
// an inside tap of this image is sampled from (*u, *v).
template <std::size_t Channels>
__attribute__((always_inline)) inline void sample_fixed(const std::uint8_t* __restrict source, const ImageSize& size, Tap tap,
                         const double* u, const double* v, std::uint8_t fill, std::size_t stride,
                         std::uint8_t* __restrict out) {
  const std::size_t rows = size.rows, channels = Channels ? Channels : size.channels;
  const std::size_t plane = rows * size.cols;
  // The last offset whose four neighbours lie in the plane.
  const std::size_t last = plane >= rows + 2 ? plane - rows - 2 : 0;
  if (tap.index >= 0 && static_cast<std::size_t>(tap.index) <= last && plane >= rows + 2) {
    const std::uint32_t a = tap.a < kScale ? tap.a : kScale, b = tap.b < kScale ? tap.b : kScale;
    const std::uint8_t* p = source + tap.index;
    for (std::size_t c = 0; c < channels; ++c, p += plane)
      out[c * stride] = fixed_blend(p[0], p[rows], p[1], p[rows + 1], a, b);
  } else if (tap.index == kFill) {
    for (std::size_t c = 0; c < channels; ++c) out[c * stride] = fill;
  } else {
    sample_fixed_edge<Channels>(source, size, *u, *v, tap.a, tap.b, fill, stride, out);
  }
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_SAMPLING_H
