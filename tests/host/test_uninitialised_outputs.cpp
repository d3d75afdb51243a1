// Outputs made without a fill of zeros: the platform's arrays of that kind
// start with the byte 0xA5 in every place, so any element a call failed to
// write shows as that pattern. Calls of every output kind, through every
// module, leave none; where a call makes no pass (empty blocks) its double
// outputs are zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../camera_kernels/camera_kernels_ids.h"
#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../../sampler/sampler_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"

using namespace host;
using namespace fixtures;

namespace {

// Whether any byte-run of an element's size in the array's data is 0xA5 all
// through, in the real or the imaginary part.
bool has_unwritten(const mxArray* a) {
  // Bytes of one real number: 8 for double, 4 for single. Any other class gives 0 and is answered
  // with false without looking at its data.
  const std::size_t size = mxIsDouble(a) ? 8 : mxIsSingle(a) ? 4 : 0;
  if (size == 0) return false;
  // The real and imaginary parts are separate blocks here. A real array has no imaginary block, so
  // its second pointer is null and is skipped.
  for (const void* data : {mxGetData(a), mxGetImagData(a)}) {
    if (!data) continue;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
      bool all = true;
      // The whole element must match, since a single 0xA5 byte can occur inside a properly
      // computed number. For a double at i = 2 this looks at bytes 16 to 23.
      for (std::size_t b = 0; b < size; ++b) all = all && bytes[i * size + b] == 0xA5;
      if (all) return true;
    }
  }
  return false;
}

TEST(UninitialisedOutputs, ThePlatformsArraysHaveTheShapeAndStartWithThePattern) {
  const mwSize dims[3] = {2, 3, 4};
  for (mxComplexity c : {mxREAL, mxCOMPLEX}) {
    Array a(mxCreateUninitNumericArray(3, dims, mxDOUBLE_CLASS, c));
    Array b(mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, c));
    EXPECT_EQ(host::dims(a.get()), host::dims(b.get()));
    EXPECT_EQ(mxIsComplex(a.get()), mxIsComplex(b.get()));
    // The zero-filled array b is the control: it shows that has_unwritten answers false once
    // elements hold something else, so a true result for a comes from the pattern.
    EXPECT_TRUE(mxIsDouble(a.get()) && has_unwritten(a.get()) && !has_unwritten(b.get()));
    Array m(mxCreateUninitNumericMatrix(5, 1, mxSINGLE_CLASS, c));
    EXPECT_EQ(host::dims(m.get()), (std::vector<size_t>{5, 1}));
    EXPECT_TRUE(mxIsSingle(m.get()) && has_unwritten(m.get()));
  }
}

// One call to check: nlhs is both the number of outputs asked for and the number examined. args is
// a plain function pointer, so the lambdas in the table can't capture anything; each call builds
// fresh arrays.
struct Case {
  const char* module;
  int id;
  int nlhs;
  std::vector<Array> (*args)();
};

Array pixels() { return ramp({3, 4, 2}, 10.5, 37.25); }

// Moves its arguments into the vector, where a braced initialiser list would copy them. The comma
// fold runs left to right, so argument order is kept, and list() with no arguments gives an empty
// vector.
template <class... A>
std::vector<Array> list(A... arrays) {
  std::vector<Array> v;
  (v.push_back(std::move(arrays)), ...);
  return v;
}

// The dioptre and meridian rows leave out the leading camera argument, which the test below
// creates and puts in front.
const Case kCases[] = {
    {"dioptre", dioptre_ids::CataCamera_lift_sphere, 3, [] { return list(pixels(), scalar(200)); }},
    {"dioptre", dioptre_ids::CataCamera_space2plane, 8,
     [] { return list(ramp({2, 5}, -1, 0.3), scalar(0.2), ramp({2, 5}, 0.5, 0.1)); }},
    {"dioptre", dioptre_ids::CataCamera_undist2plane, 2, [] { return list(ramp({1, 7}, -0.5, 0.1), scalar(0.1)); }},
    {"dioptre", dioptre_ids::CataCamera_getV, 1, [] { return list(); }},
    {"meridian", meridian_ids::OmniLines_lift_sphere, 3, [] { return list(pixels(), pixels()); }},
    {"meridian", meridian_ids::OmniLines_stepNormalisedPlane, 1, [] { return list(ramp({4, 1}, -2, 1)); }},
    {"sampler", sampler_ids::print_mat, 1, [] { return list(numeric(mxINT32_CLASS, {2, 3, 2}, {1, 2, 3, 4, 5, 6})); }},
    {"sampler", sampler_ids::get_some_global_var, 1, [] { return list(); }},
    {"camera_kernels", camera_kernels_ids::refine_lift, 5, [] {
       // Sixteen arguments in all, and their order matters: nine scalars, a scalar, the text, two
       // 4 x 6 arrays, then three scalars.
       std::vector<Array> a;
       for (double p : {0.9, -0.3, 0.1, 1e-3, 1e-3, 300.0, 310.0, 320.0, 240.0}) a.push_back(scalar(p));
       a.push_back(scalar(1));
       a.push_back(text("projective"));
       a.push_back(ramp({4, 6}, 0, 27.5));
       a.push_back(ramp({4, 6}, 3, 19.5));
       a.push_back(scalar(1e-9));
       a.push_back(scalar(10));
       a.push_back(scalar(3));
       return a;
     }},
};

TEST(UninitialisedOutputs, EveryOutputOfACallIsWritten) {
  for (const Case& c : kCases) {
    Module m(c.module);
    std::vector<Array> owned = c.args();
    // Holds bare pointers only, so owned and camera must stay alive until the call has returned.
    std::vector<const mxArray*> args;
    Array camera;
    if (std::string(c.module) == "dioptre") {
      Array file = text(shared_calibration_file());
      Result made = call(m, 1, dioptre_ids::CataCamera_new, {file.get()});
      ASSERT_FALSE(made.error);
      // made ends with this block, so the handle is copied into camera, which lasts until the
      // delete call at the end of the case.
      camera = copy(made[0]);
      args.push_back(camera.get());
    } else if (std::string(c.module) == "meridian") {
      std::vector<Array> p;
      for (double v : {0.9, -0.3, 0.1, 1e-3, 1e-3, 300.0, 310.0, 320.0, 240.0}) p.push_back(scalar(v));
      std::vector<const mxArray*> nine;
      for (const Array& v : p) nine.push_back(v.get());
      Result made = call(m, 1, meridian_ids::OmniLines_new, nine);
      ASSERT_FALSE(made.error);
      camera = copy(made[0]);
      args.push_back(camera.get());
    }
    for (const Array& a : owned) args.push_back(a.get());
    const Result r = call(m, c.nlhs, c.id, args);
    // The message dereferences r.error, which is fine because it is evaluated only when the
    // assertion fails. A failure here ends the test, so later cases don't run.
    ASSERT_FALSE(r.error) << c.module << " " << c.id << ": " << *r.error;
    for (int k = 0; k < c.nlhs; ++k) {
      ASSERT_NE(r[k], nullptr);
      // An empty output would pass the next check without a single element being looked at.
      EXPECT_GT(mxGetNumberOfElements(r[k]), 0u);
      EXPECT_FALSE(has_unwritten(r[k])) << c.module << " function " << c.id << " output " << k;
    }
    // Empty for the sampler and camera_kernels cases, which create no camera and so have none to
    // delete.
    if (camera) {
      const int del = std::string(c.module) == "dioptre" ? int{dioptre_ids::CataCamera_delete}
                                                         : int{meridian_ids::OmniLines_delete};
      call(m, 0, del, {camera.get()});
    }
  }
}

// refine_lift broadcasts as every vectorised function does: an empty xi
// beside a 2 x 3 pixel array is refused before any output is made, and an
// empty pixel array gives empty outputs of its size.
TEST(UninitialisedOutputs, AnEmptyArgumentBroadcastsAsAnyOther) {
  Module m("camera_kernels");
  // Only xi and u vary between the two calls; the other fourteen arguments stay fixed, in the same
  // order as in the table's refine_lift case.
  auto call_with = [&](Array xi, Array u) {
    std::vector<Array> a;
    a.push_back(std::move(xi));
    for (double p : {-0.3, 0.1, 1e-3, 1e-3, 300.0, 310.0, 320.0, 240.0}) a.push_back(scalar(p));
    a.push_back(scalar(0));
    a.push_back(text("sphere"));
    a.push_back(std::move(u));
    a.push_back(scalar(5));
    a.push_back(scalar(1e-9));
    a.push_back(scalar(10));
    a.push_back(scalar(1));
    std::vector<const mxArray*> args;
    for (const Array& x : a) args.push_back(x.get());
    return call(m, 5, camera_kernels_ids::refine_lift, args);
  };
  const Result refused = call_with(doubles({0, 0}), ramp({2, 3}, 0, 1));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(*refused.error, "Error in dimension of argument u");
  // A refused call must leave all five output slots null.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(refused[k], nullptr);

  const Result empty = call_with(scalar(0.9), doubles({0, 3}));
  ASSERT_FALSE(empty.error) << *empty.error;
  for (int k = 0; k < 5; ++k) {
    ASSERT_NE(empty[k], nullptr);
    // Rows and columns are checked separately, because an element count of 0 would also fit a 0 x
    // 0 result.
    EXPECT_EQ(mxGetM(empty[k]), 0u);
    EXPECT_EQ(mxGetN(empty[k]), 3u);
  }
}

}  // namespace
