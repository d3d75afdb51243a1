// Sampling an image at a map: against the bilinear rule evaluated directly
// (the four neighbours' weights as areas of the opposite sub-rectangles, a
// neighbour outside the image the fill value), at the image's border, with
// NaN maps and fill values, and with the rounding and saturation of the
// integer classes; the identity map; plans against the exact rule; the
// fused rectification against the plan of its map, for any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "camera/parameters.h"
#include "parallel_for.h"
#include "rectify_map.h"
#include "remap.h"
#include "sampling.h"
#include "tap_blend.h"
#include "vector_width.h"

namespace {

// The rule as a person would write it: the blend of the neighbours of
// (u, v), each outside the image the fill value f; nothing (the fill value)
// when none of them is inside or the map is NaN.
bool blend(const std::vector<double>& img, std::size_t rows, std::size_t cols, std::size_t c,
           double u, double v, double f, double& value) {
  if (std::isnan(u) || std::isnan(v)) return false;
  const double x0 = std::floor(u), y0 = std::floor(v);
  if (x0 < -1 || y0 < -1 || x0 > cols - 1.0 || y0 > rows - 1.0) return false;
  auto at = [&](double y, double x) {
    if (y < 0 || x < 0 || y > rows - 1.0 || x > cols - 1.0) return f;
    return img[std::size_t(y) + std::size_t(x) * rows + c * rows * cols];
  };
  const double dx = u - x0, dy = v - y0;
  if (dx == 0 && dy == 0) {  // a centre is its pixel, whatever its neighbours
    value = at(y0, x0);
    return true;
  }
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
      const bool inside = blend(img, rows, cols, c, mu[k], mv[k], in_class<T>(fill), expected);
      blended += inside;
      const double got = static_cast<double>(out[k + c * n]);
      if (!inside) {
        const double f = in_class<T>(fill);
        ASSERT_TRUE(got == f || (std::isnan(got) && std::isnan(f))) << k;
      } else if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(expected)) {
          ASSERT_TRUE(std::isnan(got)) << k;
          continue;
        }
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

TEST(Remap, AnIdentityMapGivesTheImageBackBitForBit) {
  const std::size_t rows = 5, cols = 6;
  std::vector<double> mu(rows * cols), mv(rows * cols);
  for (std::size_t j = 0; j < cols; ++j)
    for (std::size_t i = 0; i < rows; ++i) mu[i + j * rows] = double(j), mv[i + j * rows] = double(i);
  for (std::size_t channels : {1u, 2u, 3u, 4u}) {
    std::vector<double> img(rows * cols * channels);
    for (std::size_t k = 0; k < img.size(); ++k) img[k] = std::sin(double(k)) * 300;
    img[0] = -0.0, img[img.size() - 1] = INFINITY, img[rows * cols - 1] = NAN;
    std::vector<double> out(img.size());
    kernels::remap(img.data(), {rows, cols, channels}, mu.data(), mv.data(), rows * cols, 7, 2,
                   out.data());
    EXPECT_EQ(0, std::memcmp(out.data(), img.data(), img.size() * sizeof(double)));
    std::vector<std::uint8_t> bytes(img.size()), back(img.size());
    for (std::size_t k = 0; k < img.size(); ++k) bytes[k] = std::uint8_t(k * 37);
    std::vector<std::int32_t> index(rows * cols);
    std::vector<std::uint16_t> fractions(2 * rows * cols);
    kernels::plan_taps({rows, cols, 1}, mu.data(), mv.data(), rows * cols, 1, index.data(),
                       fractions.data());
    kernels::remap_planned(bytes.data(), {rows, cols, channels}, mu.data(), mv.data(),
                           index.data(), fractions.data(), rows * cols, 7, 3, back.data());
    EXPECT_EQ(bytes, back);
  }
}

// The fixed-point blend of a plan against the exact rule over a dense,
// random set of points, inside, at the edges and beyond: never more than one
// grey level apart, and rarely apart at all.
TEST(Remap, APlanIsWithinOneGreyLevelOfTheExactRule) {
  const std::size_t rows = 31, cols = 47, n = 200000;
  std::mt19937 random(9);
  std::uniform_real_distribution<double> u_at(-1.5, cols + 0.5), v_at(-1.5, rows + 0.5);
  std::uniform_int_distribution<int> level(0, 255);
  std::vector<std::uint8_t> img(rows * cols * 3);
  for (auto& x : img) x = std::uint8_t(level(random));
  std::vector<double> mu(n), mv(n);
  for (std::size_t k = 0; k < n; ++k) mu[k] = u_at(random), mv[k] = v_at(random);
  mu[0] = NAN, mv[1] = NAN;
  std::vector<std::int32_t> index(n);
  std::vector<std::uint16_t> fractions(2 * n);
  kernels::plan_taps({rows, cols, 3}, mu.data(), mv.data(), n, 4, index.data(), fractions.data());
  std::vector<std::uint8_t> exact(3 * n), planned(3 * n);
  kernels::remap(img.data(), {rows, cols, 3}, mu.data(), mv.data(), n, 200, 1, exact.data());
  kernels::remap_planned(img.data(), {rows, cols, 3}, mu.data(), mv.data(), index.data(),
                         fractions.data(), n, 200, 1, planned.data());
  std::size_t differ = 0;
  for (std::size_t k = 0; k < 3 * n; ++k) {
    ASSERT_LE(std::abs(int(exact[k]) - int(planned[k])), 1) << k;
    differ += exact[k] != planned[k];
  }
  EXPECT_LT(differ, 3 * n / 50);
  EXPECT_EQ(planned[0], 200);
  EXPECT_EQ(planned[1], 200);
}

// The fused rectification is the plan of its own map, for every class and
// for 1, 2, 7 and all threads, to the byte; float and double are the exact
// rule of the map.
template <class T>
void check_fused(double scale) {
  const double numbers[9] = {0.9, -0.08, 0.015, 1e-3, 1e-3, 150, 150, 160, 120};
  const auto camera = unified_sphere::parameters_from_numbers(numbers);
  const std::size_t rows = 240, cols = 320;
  std::vector<T> img(rows * cols * 3);
  for (std::size_t k = 0; k < img.size(); ++k)
    img[k] = static_cast<T>(scale * (0.5 + 0.5 * std::sin(0.01 * double(k) + double(k % 7))));
  kernels::View view{kernels::Mode::cylindrical, {}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 150, 333};
  const kernels::Matrix3 k{{{333 / (2 * M_PI), 0, 166}, {0, -60, 90}, {0, 0, 1}}};
  ASSERT_TRUE(kernels::invert(k, view.k_inv));
  const std::size_t n = view.rows * view.cols;
  std::vector<double> mu(n), mv(n);
  kernels::rectify_map(camera, unified_sphere::kDirect, view,
                       kernels::Visibility::of(camera.k1, camera.k2, rows, cols), 1, mu.data(),
                       mv.data());
  std::vector<T> expected(3 * n), fused(3 * n);
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    std::vector<std::int32_t> index(n);
    std::vector<std::uint16_t> fractions(2 * n);
    kernels::plan_taps({rows, cols, 3}, mu.data(), mv.data(), n, 1, index.data(), fractions.data());
    kernels::remap_planned(img.data(), {rows, cols, 3}, mu.data(), mv.data(), index.data(),
                           fractions.data(), n, 3, 1, expected.data());
  } else {
    kernels::remap(img.data(), {rows, cols, 3}, mu.data(), mv.data(), n, 3, 1, expected.data());
  }
  for (unsigned threads : {1u, 2u, 7u, 0u}) {
    kernels::rectify(camera, unified_sphere::kDirect, view, img.data(), {rows, cols, 3}, 3.0,
                     threads, fused.data());
    EXPECT_EQ(0, std::memcmp(fused.data(), expected.data(), fused.size() * sizeof(T))) << threads;
  }
}

TEST(Rectify, TheFusedViewIsThePlanOfItsMapForEveryThreadCount) {
  check_fused<std::uint8_t>(255);
  check_fused<std::uint16_t>(65535);
  check_fused<float>(1);
  check_fused<double>(1);
}

// The taps of a run of pixels are tap_of's, to the bit, on every path: at
// the edges, at centres, beyond the image and for NaN.
TEST(Remap, TapsOfARunAreThoseOfEachPixel) {
  const kernels::ImageSize size{7, 9, 1};
  std::mt19937 random(3);
  std::uniform_real_distribution<double> u_at(-2.5, 11.5), v_at(-2.5, 9.5);
  std::vector<double> mu(5003), mv(5003);
  for (std::size_t k = 0; k < mu.size(); ++k) mu[k] = u_at(random), mv[k] = v_at(random);
  const double special[] = {-1.0, -1.0 + 1e-16, -1e-300, -0.0, 0.0, 1e-300, 7.0, 8.0 - 1e-15,
                            8.0, 9.0 - 1e-15, 9.0, 5.0, 6.0 - 1e-15, 6.0, NAN, INFINITY,
                            -INFINITY, 1e300, 0.5, 3.0 + 1e-15};
  std::size_t k = 0;
  for (double a : special)
    for (double b : special) mu[k] = a, mv[k] = b, ++k;
  for (int isa = 0; isa <= static_cast<int>(kernels::supported_isa()); ++isa) {
    std::vector<std::int32_t> index(mu.size());
    std::vector<std::uint16_t> fractions(2 * mu.size());
    kernels::taps_of(static_cast<kernels::Isa>(isa), size, mu.size(), mu.data(), mv.data(),
                     index.data(), fractions.data());
    for (std::size_t n = 0; n < mu.size(); ++n) {
      const kernels::Tap t = kernels::tap_of(mu[n], mv[n], size);
      ASSERT_EQ(index[n], t.index) << isa << ": " << mu[n] << " " << mv[n];
      ASSERT_EQ(fractions[2 * n], t.a) << isa << ": " << mu[n] << " " << mv[n];
      ASSERT_EQ(fractions[2 * n + 1], t.b) << isa << ": " << mu[n] << " " << mv[n];
    }
  }
}

// Every instruction set's path (the widest this processor has, and each
// narrower one down to the baseline) gives the same bytes: the map, the
// taps, the plan's remap and the fused view, on 1, 2, 7 and all threads.
TEST(Remap, EveryVectorPathGivesTheSameBytes) {
  const double numbers[9] = {0.9, -0.08, 0.015, 1e-3, 1e-3, 150, 150, 160, 120};
  const auto camera = unified_sphere::parameters_from_numbers(numbers);
  const std::size_t rows = 240, cols = 320;
  std::vector<std::uint8_t> img(rows * cols * 3);
  for (std::size_t k = 0; k < img.size(); ++k) img[k] = std::uint8_t(k * 2654435761u >> 24);
  const kernels::ImageSize size{rows, cols, 3};
  struct Case {
    kernels::Mode mode;
    kernels::Matrix3 k;
    std::size_t rows, cols;
  } cases[] = {
      {kernels::Mode::cylindrical, {{{333 / (2 * M_PI), 0, 166}, {0, -60, 90}, {0, 0, 1}}}, 151, 333},
      {kernels::Mode::perspective, {{{200, 0, 150}, {0, 200, 100}, {0, 0, 1}}}, 203, 301},
      {kernels::Mode::longlat, {{{100, 0, 150}, {0, 100, 100}, {0, 0, 1}}}, 200, 300},
      {kernels::Mode::stereographic, {{{90, 3, 150}, {0, 90, 100}, {0, 0, 1}}}, 200, 300}};
  const kernels::Isa widest = kernels::supported_isa();
  for (const Case& c : cases) {
    kernels::View view{c.mode, {}, {{{0.96, -0.28, 0}, {0.28, 0.96, 0}, {0, 0, 1}}}, c.rows, c.cols};
    ASSERT_TRUE(kernels::invert(c.k, view.k_inv));
    const std::size_t n = view.rows * view.cols;
    const auto visibility = kernels::Visibility::of(camera.k1, camera.k2, rows, cols);
    std::vector<double> mu0, mv0;
    std::vector<std::int32_t> index0;
    std::vector<std::uint16_t> fractions0;
    std::vector<std::uint8_t> planned0, fused0;
    for (int isa = 0; isa <= static_cast<int>(widest); ++isa) {
      kernels::limit_isa(static_cast<kernels::Isa>(isa));
      for (unsigned threads : {1u, 2u, 7u, 0u}) {
        std::vector<double> mu(n), mv(n);
        kernels::rectify_map(camera, unified_sphere::kDirect, view, visibility, threads,
                             mu.data(), mv.data());
        std::vector<std::int32_t> index(n);
        std::vector<std::uint16_t> fractions(2 * n);
        kernels::plan_taps(size, mu.data(), mv.data(), n, threads, index.data(), fractions.data());
        std::vector<std::uint8_t> planned(3 * n), fused(3 * n);
        kernels::remap_planned(img.data(), size, mu.data(), mv.data(), index.data(),
                               fractions.data(), n, 9, threads, planned.data());
        kernels::rectify(camera, unified_sphere::kDirect, view, img.data(), size, 9.0, threads,
                         fused.data());
        if (mu0.empty()) {
          mu0 = mu, mv0 = mv, index0 = index, fractions0 = fractions;
          planned0 = planned, fused0 = fused;
          continue;
        }
        const auto same_bits = [](const std::vector<double>& a, const std::vector<double>& b) {
          return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
        };
        EXPECT_TRUE(same_bits(mu, mu0) && same_bits(mv, mv0)) << isa << " " << threads;
        EXPECT_EQ(index, index0) << isa << " " << threads;
        EXPECT_EQ(fractions, fractions0) << isa << " " << threads;
        EXPECT_EQ(planned, planned0) << isa << " " << threads;
        EXPECT_EQ(fused, fused0) << isa << " " << threads;
      }
    }
    kernels::limit_isa(kernels::Isa::avx512);
    EXPECT_EQ(planned0, fused0);
  }
}

}  // namespace
