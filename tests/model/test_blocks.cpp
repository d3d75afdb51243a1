// The block forms of the operations give, bit for bit, what the per-point
// operations give, on every camera kind and on hostile inputs, at lengths
// that leave partial vectors at the end and partial chunks of the
// undistortion, which goes a step at a time over 256 pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "camera_configs.h"
#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"
#include "model_test_support.h"

namespace model_test {
namespace {

// Hides the function nan of <cmath> within these namespaces.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Pixels over and beyond the image, and values no image has.
std::vector<double> coordinates(size_t n, double scale, unsigned seed) {
  // Signed zeros, a subnormal (-1e-310) and a value whose square overflows (1e300) stand beside
  // the NaN and the infinities.
  const double special[] = {0.0, -0.0, nan, inf, -inf, 1e300, -1e-310, 320.0, 240.0};
  std::vector<double> c(n);
  unsigned state = seed;
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step with unsigned wrap-around, so a seed gives the same inputs on
    // each run. The low bits of such a generator repeat quickly, hence the shifts by 8 below.
    state = state * 1103515245u + 12345u;
    // Indices 3, 10, 17 and so on take a special value, in all the input arrays at once; lengths
    // up to 3 have none. The others run from -scale/4 to just under 3/4 of scale, so 900 gives
    // -225 to 675.
    c[i] = i % 7 == 3 ? special[(state >> 8) % 9] : ((state >> 8) % 100000) / 100000.0 * scale - scale / 4;
  }
  return c;
}

// Any NaN matches any other NaN, but +0 and -0 differ. A failed ASSERT leaves only this helper, so
// the test goes on to the next operation.
void expect_same(const std::vector<double>& block, const std::vector<double>& points, const char* what) {
  for (size_t i = 0; i < block.size(); ++i)
    ASSERT_TRUE(same_bits(block[i], points[i]) || (std::isnan(block[i]) && std::isnan(points[i])))
        << what << "[" << i << "]: " << block[i] << " vs " << points[i];
}

class Blocks : public ::testing::TestWithParam<CameraConfig> {};

TEST_P(Blocks, CataCameraBlocksEqualThePointOperations) {
  const auto cam = make<CataCamera>(GetParam());
  // With steps of 256 pixels, 257 leaves a last chunk of one pixel and 600 goes as 256, 256 and
  // 88.
  for (size_t n : {1u, 2u, 3u, 5u, 8u, 17u, 61u, 257u, 600u}) {
    const auto u = coordinates(n, 900, 1), v = coordinates(n, 700, 2), w = coordinates(n, 3, 3);
    std::vector<double> b[8], p[8];
    // The arrays are cleared once per length, not per operation. An element that a later block
    // call fails to write keeps the value of the operation before it, which then shows against the
    // point result.
    for (auto& x : b) x.assign(n, 0);
    for (auto& x : p) x.assign(n, 0);

    cam->lift_sphere_block(n, u.data(), v.data(), b[0].data(), b[1].data(), b[2].data());
    for (size_t i = 0; i < n; ++i) cam->lift_sphere(u[i], v[i], &p[0][i], &p[1][i], &p[2][i]);
    for (int k = 0; k < 3; ++k) expect_same(b[k], p[k], "lift_sphere");

    cam->lift_projective_block(n, u.data(), v.data(), b[0].data(), b[1].data(), b[2].data());
    for (size_t i = 0; i < n; ++i) cam->lift_projective(u[i], v[i], &p[0][i], &p[1][i], &p[2][i]);
    for (int k = 0; k < 3; ++k) expect_same(b[k], p[k], "lift_projective");

    cam->space2plane_block(n, u.data(), v.data(), w.data(), b[0].data(), b[1].data(), b[2].data(),
                           b[3].data(), b[4].data(), b[5].data(), b[6].data(), b[7].data());
    for (size_t i = 0; i < n; ++i)
      cam->space2plane(u[i], v[i], w[i], &p[0][i], &p[1][i], &p[2][i], &p[3][i], &p[4][i], &p[5][i],
                       &p[6][i], &p[7][i]);
    for (int k = 0; k < 8; ++k) expect_same(b[k], p[k], "space2plane");

    // The small and the large input differ in scale, so a block form that swapped them would show.
    cam->undist2plane_block(n, w.data(), u.data(), b[0].data(), b[1].data());
    for (size_t i = 0; i < n; ++i) cam->undist2plane(w[i], u[i], &p[0][i], &p[1][i]);
    for (int k = 0; k < 2; ++k) expect_same(b[k], p[k], "undist2plane");

    // Three arrays serve as six inputs, so the block form also has to work when inputs share
    // memory.
    cam->reprojectionDist_block(n, u.data(), v.data(), w.data(), w.data(), u.data(), v.data(),
                                b[0].data());
    for (size_t i = 0; i < n; ++i) cam->reprojectionDist(u[i], v[i], w[i], w[i], u[i], v[i], &p[0][i]);
    expect_same(b[0], p[0], "reprojectionDist");
  }
}

// Here space2plane has two outputs and no derivatives, so three arrays are enough. The seeds
// differ from those above and give other inputs.
TEST_P(Blocks, OmniLinesBlocksEqualThePointOperations) {
  const auto cam = make<OmniLines>(GetParam());
  for (size_t n : {1u, 3u, 8u, 61u, 600u}) {
    const auto u = coordinates(n, 900, 4), v = coordinates(n, 700, 5), w = coordinates(n, 3, 6);
    std::vector<double> b[3], p[3];
    for (auto& x : b) x.assign(n, 0);
    for (auto& x : p) x.assign(n, 0);

    cam->lift_sphere_block(n, u.data(), v.data(), b[0].data(), b[1].data(), b[2].data());
    for (size_t i = 0; i < n; ++i) cam->lift_sphere(u[i], v[i], &p[0][i], &p[1][i], &p[2][i]);
    for (int k = 0; k < 3; ++k) expect_same(b[k], p[k], "lift_sphere");

    cam->space2plane_block(n, u.data(), v.data(), w.data(), b[0].data(), b[1].data());
    for (size_t i = 0; i < n; ++i) cam->space2plane(u[i], v[i], w[i], &p[0][i], &p[1][i]);
    for (int k = 0; k < 2; ++k) expect_same(b[k], p[k], "space2plane");

    cam->undist2plane_block(n, w.data(), u.data(), b[0].data(), b[1].data());
    for (size_t i = 0; i < n; ++i) cam->undist2plane(w[i], u[i], &p[0][i], &p[1][i]);
    for (int k = 0; k < 2; ++k) expect_same(b[k], p[k], "undist2plane");

    cam->reprojectionDist_block(n, u.data(), v.data(), w.data(), w.data(), u.data(), v.data(),
                                b[0].data());
    for (size_t i = 0; i < n; ++i) cam->reprojectionDist(u[i], v[i], w[i], w[i], u[i], v[i], &p[0][i]);
    expect_same(b[0], p[0], "reprojectionDist");
  }
}

// Picks by position from the shared lists, so inserting a camera there changes which ones run
// here. The two added rows carry a NaN coefficient and a gamma1 of zero through both forms.
const CameraConfig kBlockCameras[] = {
    kFreeCameras[0], kFreeCameras[2], kFreeCameras[3], kDistortedCameras[1], kDistortedCameras[2],
    kDistortedCameras[3],
    {"nan_k1", {0.8, nan, 0, 0, 0, 400, 410, 320, 240}},
    {"zero_gamma", {0.8, -0.3, 0.1, 0, 0, 0, 410, 320, 240}},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, which
// binds the name of a camera added above.
INSTANTIATE_TEST_SUITE_P(Cameras, Blocks, ::testing::ValuesIn(kBlockCameras),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace model_test
