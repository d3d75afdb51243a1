#include "remap.h"

#include "parallel_for.h"

namespace kernels {

namespace {

// One chunk of output pixels. Everything by value and the arrays restricted:
// the stores (of bytes, which may alias anything) leave the sizes in
// registers. Channels is 0 for any channel count, or the count itself, known
// to the compiler for the usual 1, 3 and 4.
template <std::size_t Channels, class T>
void remap_range(const T* __restrict source, const ImageSize size, const double* __restrict mu,
                 const double* __restrict mv, const std::size_t count, const T fill_value,
                 const std::size_t begin, const std::size_t end, T* __restrict out) {
  const std::size_t rows = size.rows, channels = Channels ? Channels : size.channels;
  const std::size_t plane = rows * size.cols;
  // Upper limits of u and v that leave a neighbour to the right and below;
  // an image of one row or column has none.
  const double u_end = static_cast<double>(size.cols) - 1.0;
  const double v_end = static_cast<double>(rows) - 1.0;
  for (std::size_t n = begin; n < end; ++n) {
    const double u = mu[n], v = mv[n];
    if (!(u >= 0.0 && u < u_end && v >= 0.0 && v < v_end)) {
      for (std::size_t c = 0; c < channels; ++c) out[n + c * count] = fill_value;
      continue;
    }
    // Truncation is floor here (u, v >= 0), and one instruction.
    const auto column = static_cast<std::size_t>(u), row = static_cast<std::size_t>(v);
    const double alpha = u - static_cast<double>(column), beta = v - static_cast<double>(row);
    const double w00 = (1.0 - alpha) * (1.0 - beta), w10 = alpha * (1.0 - beta);
    const double w01 = (1.0 - alpha) * beta, w11 = alpha * beta;
    const T* p = source + row + column * rows;
    for (std::size_t c = 0; c < channels; ++c, p += plane) {
      const double blend = ((w00 * static_cast<double>(p[0]) + w10 * static_cast<double>(p[rows])) +
                            w01 * static_cast<double>(p[1])) +
                           w11 * static_cast<double>(p[rows + 1]);
      out[n + c * count] = to_pixel<T>(blend);
    }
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
  parallel_for(count, threads, [=](std::size_t begin, std::size_t end) {
    switch (size.channels) {
      case 1: return remap_range<1>(source, size, mu, mv, count, fill_value, begin, end, out);
      case 3: return remap_range<3>(source, size, mu, mv, count, fill_value, begin, end, out);
      case 4: return remap_range<4>(source, size, mu, mv, count, fill_value, begin, end, out);
      default: return remap_range<0>(source, size, mu, mv, count, fill_value, begin, end, out);
    }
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
