// The build itself: evaluation as written, the same bits on every flavour.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "dioptre/CataCamera.h"
#include "golden_bits.h"
#include "meridian/OmniLines.h"
#include "model_test_support.h"

namespace {

TEST(Build, DoesNotFuseMultiplyAndAdd) {
  // a·b rounds to 1, so a·b − 1 is 0; a fused multiply-add would keep −2⁻⁶⁰.
  volatile double va = 1.0 + 0x1p-30, vb = 1.0 - 0x1p-30, vc = -1.0;
  const double a = va, b = vb, c = vc;
  EXPECT_EQ(a * b + c, 0.0);
}

// FNV-1a over the bits of a sequence of doubles.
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

using golden::kCameras;
using golden::kOperations;
using golden::kValues;

// xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0.
const double kCameraParameters[kCameras][9] = {
    {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240},
    {1.0, -0.15, 0.02, 0.003, 0.002, 300, 310, 330, 250},
    {2.0, -0.1, 0.01, 0.001, -0.001, 400, 400, 320, 240},
    {0.0, 0, 0, 0, 0, 500, 500, 320, 240},
};

// The operations at a pixel (u, v): the lifts take the pixel, the others the
// point x = (u − 320) / 300, y = (v − 240) / 300, z = 1 − x·y.
const char* const kOperationNames[kOperations] = {
    "CataCamera::lift_sphere(u, v)",
    "CataCamera::lift_projective(u, v)",
    "OmniLines::lift_sphere(u, v)",
    "CataCamera::space2plane(x, y, z) with the Jacobian",
    "CataCamera::space2plane(x, y, z)",
    "OmniLines::space2plane(x, y, z)",
    "CataCamera::undist2plane(x, y)",
    "CataCamera::reprojectionDist(x, y, z, y, x, z)",
    "OmniLines::stepNormalisedPlane(u)",
    "CataCamera::distortion(x, y) with the Jacobian",
};

// Their outputs in the order results_at writes them.
struct Output {
  int operation;
  const char* name;
};

const Output kOutputs[kValues] = {
    {0, "X"},    {0, "Y"},    {0, "Z"},    {1, "X"},     {1, "Y"},     {1, "Z"},
    {2, "X"},    {2, "Y"},    {2, "Z"},    {3, "u"},     {3, "v"},     {3, "dudx"},
    {3, "dvdx"}, {3, "dudy"}, {3, "dvdy"}, {3, "dudz"},  {3, "dvdz"},  {4, "u"},
    {4, "v"},    {5, "u"},    {5, "v"},    {6, "u"},     {6, "v"},     {7, "dist"},
    {8, "step"}, {9, "mx_d"}, {9, "my_d"}, {9, "dxdmx"}, {9, "dydmx"}, {9, "dxdmy"},
    {9, "dydmy"},
};

using Results = std::array<double, kValues>;

struct Cameras {
  std::unique_ptr<CataCamera> cata;
  std::unique_ptr<OmniLines> omni;
};

Cameras cameras(int c) {
  const auto& p = kCameraParameters[c];
  return {std::make_unique<CataCamera>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]),
          std::make_unique<OmniLines>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8])};
}

Results results_at(const Cameras& cams, double u, double v) {
  const CataCamera& cata = *cams.cata;
  const OmniLines& omni = *cams.omni;
  Results r;
  double* o = r.data();
  cata.lift_sphere(u, v, &o[0], &o[1], &o[2]);
  cata.lift_projective(u, v, &o[3], &o[4], &o[5]);
  omni.lift_sphere(u, v, &o[6], &o[7], &o[8]);
  const double x = (u - 320) / 300, y = (v - 240) / 300, z = 1 - x * y;
  cata.space2plane(x, y, z, &o[9], &o[10], &o[11], &o[12], &o[13], &o[14], &o[15], &o[16]);
  cata.space2plane(x, y, z, &o[17], &o[18]);
  omni.space2plane(x, y, z, &o[19], &o[20]);
  cata.undist2plane(x, y, &o[21], &o[22]);
  cata.reprojectionDist(x, y, z, y, x, z, &o[23]);
  omni.stepNormalisedPlane(u, &o[24]);
  cata.distortion(x, y, &o[25], &o[26], &o[27], &o[28], &o[29], &o[30]);
  return r;
}

// Where a value stands: its operation, which of its outputs, the camera and
// the inputs.
std::string describe(int camera, int value, double u, double v) {
  const Output& out = kOutputs[value];
  const auto& p = kCameraParameters[camera];
  const double x = (u - 320) / 300, y = (v - 240) / 300, z = 1 - x * y;
  char text[512];
  std::snprintf(text, sizeof text,
                "%s, output %s, camera %d (xi = %.17g, k1 = %.17g, k2 = %.17g, p1 = %.17g, "
                "p2 = %.17g, gamma1 = %.17g, gamma2 = %.17g, u0 = %.17g, v0 = %.17g), "
                "u = %.17g, v = %.17g (x = %.17g, y = %.17g, z = %.17g)",
                kOperationNames[out.operation], out.name, camera, p[0], p[1], p[2], p[3],
                p[4], p[5], p[6], p[7], p[8], u, v, x, y, z);
  return text;
}

std::string bits_text(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  char text[64];
  std::snprintf(text, sizeof text, "0x%016" PRIx64 " (%.17g)", b, d);
  return text;
}

TEST(Build, ResultsHaveTheSameBitsOnEveryFlavour) {
  // The expected values were taken from the x86-64 build; the i386 build
  // (SSE2 arithmetic) must reproduce them bit for bit.  A change of any
  // evaluation order changes them too, which is the point: orders are part
  // of the model.  Besides the fingerprint of everything, each operation has
  // one per camera, so that a failure names what moved.
  Fingerprint all;
  Fingerprint per_operation[kCameras][kOperations];
  for (int c = 0; c < kCameras; ++c) {
    const Cameras cams = cameras(c);
    for (double u = -50; u <= 700; u += 37.3) {
      for (double v = -40; v <= 520; v += 41.9) {
        const Results r = results_at(cams, u, v);
        for (int i = 0; i < kValues; ++i) {
          all.add(r[i]);
          per_operation[c][kOutputs[i].operation].add(r[i]);
        }
      }
    }
  }
  std::ostringstream moved, table;
  for (int c = 0; c < kCameras; ++c) {
    table << "    {";
    for (int op = 0; op < kOperations; ++op) {
      const std::uint64_t got = per_operation[c][op].value();
      if (got != golden::kOperationFingerprints[c][op])
        moved << "  camera " << c << ": " << kOperationNames[op] << "\n";
      char entry[32];
      std::snprintf(entry, sizeof entry, "0x%016" PRIx64 "u", got);
      table << entry << (op + 1 == kOperations ? "},\n" : op % 3 == 2 ? ",\n     " : ", ");
    }
  }
  const std::uint64_t kExpected = 0xaabdd87bc8f0eeaeu;
  char total[96];
  std::snprintf(total, sizeof total, "0x%016" PRIx64 "u instead of 0x%016" PRIx64 "u",
                all.value(), kExpected);
  EXPECT_TRUE(all.value() == kExpected)
      << "the fingerprint of all results is " << total
      << "; results moved on the grid u = -50 ... 700, v = -40 ... 520 of\n"
      << moved.str() << "(Build.SampleResultsHaveTheirBits shows single values with their bits)";
  if (all.value() == kExpected && !moved.str().empty()) {
    ADD_FAILURE() << "the fingerprint of all results holds, that of some operations not:\n"
                  << moved.str();
  }
  if (!moved.str().empty()) {
    ADD_FAILURE() << "if the change is meant, the fingerprints per camera and operation are now\n"
                  << table.str();
  }
}

TEST(Build, SampleResultsHaveTheirBits) {
  // One pixel per camera, every output of every operation, as the x86-64
  // build computed it: a moved value is named with its inputs and both bits.
  for (int c = 0; c < kCameras; ++c) {
    const Cameras cams = cameras(c);
    const golden::Sample& s = golden::kSamples[c];
    const Results r = results_at(cams, s.u, s.v);
    bool moved = false;
    std::ostringstream row;
    row << "    {" << s.u << ", " << s.v << ",\n     {";
    for (int i = 0; i < kValues; ++i) {
      const std::uint64_t got = model_test::bits(r[i]);
      if (got != s.bits[i]) {
        moved = true;
        ADD_FAILURE() << describe(c, i, s.u, s.v) << ":\n  expected " << bits_text(s.bits[i])
                      << "\n  actual   " << bits_text(got);
      }
      char entry[32];
      std::snprintf(entry, sizeof entry, "0x%016" PRIx64 "u", got);
      row << entry << (i + 1 == kValues ? "}},\n" : i % 4 == 3 ? ",\n      " : ", ");
    }
    if (moved) ADD_FAILURE() << "if the change is meant, camera " << c << "'s sample is now\n"
                             << row.str();
  }
}

}  // namespace
