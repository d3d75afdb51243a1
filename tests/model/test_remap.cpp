// Sampling an image at a map: against the bilinear rule evaluated directly
// (the four neighbours' weights as areas of the opposite sub-rectangles), at
// the image's border, with NaN maps and fill values, and with the rounding and
// saturation of the integer classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "remap.h"

namespace {

// The rule as a person would write it: the blend of the neighbours of
// (u, v), or nothing when one of them is missing.
bool blend(const std::vector<double>& img, std::size_t rows, std::size_t cols, std::size_t c,
           double u, double v, double& value) {
  if (std::isnan(u) || std::isnan(v)) return false;
  const double x0 = std::floor(u), y0 = std::floor(v);
  if (x0 < 0 || y0 < 0 || x0 + 1 > cols - 1.0 || y0 + 1 > rows - 1.0) return false;
  auto at = [&](double y, double x) {
    return img[std::size_t(y) + std::size_t(x) * rows + c * rows * cols];
  };
  const double dx = u - x0, dy = v - y0;
  value = at(y0, x0) * (1 - dx) * (1 - dy) + at(y0, x0 + 1) * dx * (1 - dy) +
          at(y0 + 1, x0) * (1 - dx) * dy + at(y0 + 1, x0 + 1) * dx * dy;
  return true;
}

// What MATLAB's conversion of a double to the class gives.
template <class T>
double in_class(double x) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(x);
  } else {
    const double top = std::numeric_limits<T>::max();
    if (std::isnan(x) || x < 0) return 0;
    return std::min(top, std::round(x));
  }
}

template <class T>
void check_class(std::size_t channels, double scale, double fill) {
  const std::size_t rows = 7, cols = 9, n = 400;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-0.2 * scale, 1.2 * scale);  // beyond the class
  std::vector<double> img(rows * cols * channels);
  std::vector<T> typed(img.size());
  for (std::size_t k = 0; k < img.size(); ++k) {
    typed[k] = static_cast<T>(in_class<T>(value(random)));
    img[k] = static_cast<double>(typed[k]);
  }
  // Pixels inside, on the last row and column, just outside, and NaN.
  std::uniform_real_distribution<double> u_at(-1.5, cols + 0.5), v_at(-1.5, rows + 0.5);
  std::vector<double> mu(n), mv(n);
  for (std::size_t k = 0; k < n; ++k) mu[k] = u_at(random), mv[k] = v_at(random);
  const double edges[][2] = {{0, 0},           {cols - 1.0, 2},   {3, rows - 1.0},
                             {cols - 1.5, rows - 1.5}, {-1e-300, 1}, {2, NAN},
                             {NAN, 2},         {1e300, 1},         {-1e300, 2},
                             {INFINITY, 1},    {3.5, 2.5},        {cols - 2.0, rows - 2.0}};
  for (std::size_t k = 0; k < std::size(edges); ++k) mu[k] = edges[k][0], mv[k] = edges[k][1];

  std::vector<T> out(n * channels);
  kernels::remap(typed.data(), {rows, cols, channels}, mu.data(), mv.data(), n, fill, 3,
                 out.data());
  int blended = 0;
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t c = 0; c < channels; ++c) {
      double expected;
      const bool inside = blend(img, rows, cols, c, mu[k], mv[k], expected);
      blended += inside;
      const double got = static_cast<double>(out[k + c * n]);
      if (!inside) {
        const double f = in_class<T>(fill);
        ASSERT_TRUE(got == f || (std::isnan(got) && std::isnan(f))) << k;
      } else if constexpr (std::is_floating_point_v<T>) {
        ASSERT_NEAR(got, in_class<T>(expected), 1e-12 * scale) << k;
      } else {
        // Away from a half, the rounding is certain.
        if (std::fabs(expected - std::floor(expected) - 0.5) > 1e-9) {
          ASSERT_EQ(got, in_class<T>(expected)) << k << " " << expected;
        }
      }
    }
  EXPECT_GT(blended, int(n * channels / 3));
}

TEST(Remap, EachClassAndChannelCountAgainstTheBilinearRule) {
  for (std::size_t channels : {1u, 3u, 4u}) {
    check_class<std::uint8_t>(channels, 255, 17);
    check_class<std::uint8_t>(channels, 255, 300);   // a fill beyond the class saturates
    check_class<std::uint16_t>(channels, 65535, -5);
    check_class<float>(channels, 1, 0.25);
    check_class<double>(channels, 1000, NAN);
  }
}

TEST(Remap, IntegerClassesRoundHalvesUpAndSaturate) {
  // One 2 x 2 image, sampled at its centre: the mean of the four pixels.
  const struct {
    std::uint8_t pixels[4];
    std::uint8_t expected;
  } cases[] = {{{0, 1, 0, 1}, 1},   {{0, 0, 0, 2}, 1},      {{255, 255, 255, 255}, 255},
               {{0, 0, 0, 1}, 0},   {{250, 255, 255, 255}, 254}, {{1, 2, 2, 2}, 2}};
  for (const auto& c : cases) {
    const double u = 0.5, v = 0.5;
    std::uint8_t out = 99;
    kernels::remap(c.pixels, {2, 2, 1}, &u, &v, 1, 0, 1, &out);
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(kernels::to_pixel<std::uint16_t>(70000.0), 65535);
  EXPECT_EQ(kernels::to_pixel<std::uint16_t>(-3.0), 0);
  EXPECT_EQ(kernels::to_pixel<std::uint8_t>(NAN), 0);
  EXPECT_EQ(kernels::to_pixel<std::uint8_t>(254.5), 255);
  EXPECT_EQ(kernels::to_pixel<std::uint8_t>(0.49999999999999994), 0);
}

TEST(Remap, AnImageWithoutChannelsHasNothingToSample) {
  // A rows x cols x 0 image comes without storage, as the host hands over an
  // empty array, and so does its output; the pixels lie inside its extent.
  // A read here faults; the offset from the null pointer alone is what the
  // fuzz seed remap_no_channels shows to clang's sanitizer.
  const double mu[] = {1.5, 2.25, 0.0}, mv[] = {1.5, 0.5, 2.75};
  kernels::remap<std::uint8_t>(nullptr, {4, 5, 0}, mu, mv, 3, 0, 1, nullptr);
  kernels::remap<double>(nullptr, {4, 5, 0}, mu, mv, 3, 0, 2, nullptr);
}

TEST(Remap, EveryThreadCountGivesTheSameBits) {
  const std::size_t rows = 480, cols = 640, n = 300 * 500;
  std::vector<std::uint8_t> img(rows * cols * 3);
  for (std::size_t k = 0; k < img.size(); ++k) img[k] = std::uint8_t(k * 2654435761u >> 24);
  std::vector<double> mu(n), mv(n);
  for (std::size_t k = 0; k < n; ++k)
    mu[k] = std::fmod(k * 0.37, cols + 3.0) - 1.0, mv[k] = std::fmod(k * 0.011, rows + 3.0) - 1.0;
  std::vector<std::uint8_t> one(n * 3), many(n * 3);
  kernels::remap(img.data(), {rows, cols, 3}, mu.data(), mv.data(), n, 7, 1, one.data());
  for (unsigned threads : {2u, 5u, 32u}) {
    kernels::remap(img.data(), {rows, cols, 3}, mu.data(), mv.data(), n, 7, threads, many.data());
    EXPECT_EQ(0, std::memcmp(one.data(), many.data(), one.size()));
  }
}

}  // namespace
