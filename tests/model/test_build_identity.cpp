// The build itself: evaluation as written, the same bits on every flavour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"
#include "model_test_support.h"

namespace {

TEST(Build, DoesNotFuseMultiplyAndAdd) {
  // a·b rounds to 1, so a·b − 1 is 0; a fused multiply-add would keep −2⁻⁶⁰.
  volatile double va = 1.0 + 0x1p-30, vb = 1.0 - 0x1p-30, vc = -1.0;
  const double a = va, b = vb, c = vc;
  EXPECT_EQ(a * b + c, 0.0);
}

// FNV-1a over the bits of every result of both classes on a grid.
class Fingerprint {
 public:
  void add(double v) {
    std::uint64_t b = model_test::bits(v);
    for (int i = 0; i < 8; ++i, b >>= 8) {
      hash_ ^= b & 0xffu;
      hash_ *= 0x100000001b3u;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325u;
};

TEST(Build, ResultsHaveTheSameBitsOnEveryFlavour) {
  // The expected value was taken from the x86-64 build; the i386 build (SSE2
  // arithmetic) must reproduce it bit for bit.  A change of any evaluation
  // order changes it too, which is the point: orders are part of the model.
  const double params[][9] = {
      {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240},
      {1.0, -0.15, 0.02, 0.003, 0.002, 300, 310, 330, 250},
      {2.0, -0.1, 0.01, 0.001, -0.001, 400, 400, 320, 240},
      {0.0, 0, 0, 0, 0, 500, 500, 320, 240},
  };
  Fingerprint fp;
  for (const auto& p : params) {
    const CataCamera cata(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    const OmniLines omni(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    for (double u = -50; u <= 700; u += 37.3) {
      for (double v = -40; v <= 520; v += 41.9) {
        double r[8];
        cata.lift_sphere(u, v, &r[0], &r[1], &r[2]);
        cata.lift_projective(u, v, &r[3], &r[4], &r[5]);
        for (int i = 0; i < 6; ++i) fp.add(r[i]);
        omni.lift_sphere(u, v, &r[0], &r[1], &r[2]);
        for (int i = 0; i < 3; ++i) fp.add(r[i]);
        const double x = (u - 320) / 300, y = (v - 240) / 300, z = 1 - x * y;
        cata.space2plane(x, y, z, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7]);
        for (double e : r) fp.add(e);
        cata.space2plane(x, y, z, &r[0], &r[1]);
        omni.space2plane(x, y, z, &r[2], &r[3]);
        cata.undist2plane(x, y, &r[4], &r[5]);
        cata.reprojectionDist(x, y, z, y, x, z, &r[6]);
        omni.stepNormalisedPlane(u, &r[7]);
        for (double e : r) fp.add(e);
        cata.distortion(x, y, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
        for (int i = 0; i < 6; ++i) fp.add(r[i]);
      }
    }
  }
  EXPECT_EQ(fp.value(), 0xaabdd87bc8f0eeaeu) << std::hex << fp.value();
}

}  // namespace
