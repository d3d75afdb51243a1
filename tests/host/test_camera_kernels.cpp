// Module camera_kernels through the gateway, as MATLAB calls it: the whole-
// array wrapper form (images of several classes, fixed-size matrices,
// outputs sized by the operation) and its messages, with nothing left behind
// by a refused call, on every host the module is built for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../camera_kernels/camera_kernels_ids.h"
#include "module_host.h"

using namespace host;
using namespace camera_kernels_ids;

namespace {

// Drives the map and remap operations through the loaded module and checks what comes back. The
// fixture opens the module and prepares the arguments, and make_map assembles the eight-argument
// map call from them, while the remap test builds its own images and coordinates. Successful calls
// are checked for size, class and sampled values; refused ones go to expect_refused, which wants
// the exact message and no array left over. The arrays own their memory and the calls take
// borrowed pointers, so an array has to outlive the calls it is passed to.
const std::vector<double> kCamera = {0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240};
const std::vector<double> kEye = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The elements of a numeric array of any of remap's classes, as doubles.
std::vector<double> elements(const mxArray* a) {
  // The class is looked up for each element and anything unnamed falls to the double case. A
  // caller must therefore pass one of the four classes handled here, or the data would be read at
  // the wrong width.
  const size_t n = mxGetNumberOfElements(a);
  std::vector<double> out(n);
  const void* data = mxGetData(a);
  for (size_t k = 0; k < n; ++k) {
    switch (mxGetClassID(a)) {
      case mxUINT8_CLASS: out[k] = static_cast<const std::uint8_t*>(data)[k]; break;
      case mxUINT16_CLASS: out[k] = static_cast<const std::uint16_t*>(data)[k]; break;
      case mxSINGLE_CLASS: out[k] = static_cast<const float*>(data)[k]; break;
      default: out[k] = static_cast<const double*>(data)[k]; break;
    }
  }
  return out;
}

// r.error is an optional, so comparing it with a string also fails when the call raised nothing at
// all. Output slots may exist after a refusal, but each must be null.
void expect_refused(const Result& r, const std::string& message) {
  EXPECT_EQ(r.error, message);
  for (const Array& out : r.outputs) EXPECT_EQ(out, nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

class CameraKernels : public ::testing::Test {
 protected:
  Module m{"camera_kernels"};
  Array mode = text("perspective");
  // Column-major, so the third column is (20, 10, 1): with 100 on the diagonal, the output pixel
  // in column 20 and row 10, counted from 0, is the one that looks along the axis.
  Array knew = doubles({3, 3}, {100, 0, 0, 0, 100, 0, 20, 10, 1});
  Array eye = doubles({3, 3}, kEye);
  Array params = doubles({1, 9}, kCamera);
  Array zero = scalar(0);
  Array one = scalar(1);
  Array none = doubles({0, 0});

  // A null knew_arg stands for the fixture's matrix, so a test replaces Knew only when that is the
  // argument it wants refused.
  Result make_map(const mxArray* out_size, const mxArray* knew_arg = nullptr) {
    return m.call(2, map, {mode.get(), knew_arg ? knew_arg : knew.get(), out_size, eye.get(),
                           params.get(), zero.get(), none.get(), one.get()});
  }
};

TEST_F(CameraKernels, AMapHasTheOutputSizeAndIsNaNWhereThereIsNoImage) {
  // 21 rows and 41 columns put the pixel at row 10, column 20 exactly in the middle, where Knew
  // has its centre.
  Array size = doubles({1, 2}, {21, 41});
  const Result r = make_map(size.get());
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.arrays_left, 0);
  ASSERT_EQ(dims(r[0]), (std::vector<size_t>{21, 41}));
  ASSERT_EQ(dims(r[1]), (std::vector<size_t>{21, 41}));
  // The middle pixel looks along the axis: the principal point.
  const std::vector<double> u = reals(r[0]), v = reals(r[1]);
  // Column-major index: row 10 + column 20 x 21 rows = 430. The expected 320 and 240 are the last
  // two entries of kCamera.
  EXPECT_NEAR(u[10 + 20 * 21], 320, 1e-9);
  EXPECT_NEAR(v[10 + 20 * 21], 240, 1e-9);
}

TEST_F(CameraKernels, RemapKeepsTheClassAndTheChannels) {
  // A 2 x 3 image of two channels, sampled in the middle of its four
  // left-hand pixels and outside it.
  const struct {
    mxClassID id;
    // The fill value is converted to the image class: 300 comes back as 255 in uint8 and -2 as 0
    // in uint16, while single and double keep 0.25 and -7.
    double fill, inside, outside;
  } cases[] = {{mxUINT8_CLASS, 300, 3, 255},   {mxUINT16_CLASS, -2, 3, 0},
               {mxSINGLE_CLASS, 0.25, 2.5, 0.25}, {mxDOUBLE_CLASS, -7, 2.5, -7}};
  for (const auto& c : cases) {
    Array img = numeric(c.id, {2, 3, 2}, {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16});
    // The first point (0.5, 0.5) lies midway between rows 0 and 1 and columns 0 and 1; the second
    // has u = 5, past the three columns, and must give the fill value.
    Array mu = doubles({1, 2}, {0.5, 5}), mv = doubles({1, 2}, {0.5, 0}), fill = scalar(c.fill);
    const Result r = m.call(1, remap, {img.get(), mu.get(), mv.get(), fill.get(), one.get()});
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(mxGetClassID(r[0]), c.id);
    ASSERT_EQ(dims(r[0]), (std::vector<size_t>{1, 2, 2}));
    // Pixels 1, 2, 3, 4 blend to 2.5 (3 in an integer class), the second
    // channel to 12.5 (13).
    const std::vector<double> out = elements(r[0]);
    EXPECT_EQ(out[0], c.inside) << c.id;
    EXPECT_EQ(out[1], c.outside) << c.id;
    // The output is 1 x 2 x 2, so element 2 starts the second channel. Its blend of 12.5 must
    // become 13 in an integer class; rounding halves to even would give 12.
    EXPECT_EQ(out[2], c.inside + 10) << c.id;
    EXPECT_EQ(r.arrays_left, 0);
  }
}

TEST_F(CameraKernels, RefusedCallsLeaveNothingBehind) {
  Array size = doubles({1, 2}, {4, 4});
  Array bad_size = doubles({1, 2}, {4, 4.5});
  // This asks for 1e18 elements, whereas 1e300 in the next size fits no integer size type. Both
  // must end in the same message instead of a wrapped, smaller allocation.
  Array huge = doubles({1, 2}, {1e9, 1e9});
  Array beyond = doubles({1, 2}, {1e300, 2});
  Array wrong_knew = doubles({2, 3});
  // doubles() fills missing values with 0, so this matrix has the right shape and fails only the
  // invertibility test.
  Array singular = doubles({3, 3});
  expect_refused(make_map(bad_size.get()), "out_size must be [rows cols], two positive integers");
  expect_refused(make_map(huge.get()), "Out of memory");
  expect_refused(make_map(beyond.get()), "Out of memory");
  expect_refused(make_map(size.get(), wrong_knew.get()), "Expecting a 3 x 3 matrix for argument Knew");
  expect_refused(make_map(size.get(), singular.get()),
                 "Knew must be an invertible matrix of finite numbers");
  // The arguments are those of a good call, but one output is requested where make_map asks for
  // two; the message for a wrong count covers outputs as well.
  expect_refused(m.call(1, map, {mode.get(), knew.get(), size.get(), eye.get(), params.get(),
                                 zero.get(), none.get(), one.get()}),
                 "Wrong number of arguments to function map");

  // mu and mv are valid and of equal size, so in the calls below the array under test is the one
  // thing that can be refused. mv3 breaks the agreement with mu.
  Array mu = doubles({2, 2}), mv = doubles({2, 2}), mv3 = doubles({1, 3});
  Array logical = numeric(mxLOGICAL_CLASS, {2, 2});
  Array int8 = numeric(mxINT8_CLASS, {2, 2});
  Array complex = Array(mxCreateDoubleMatrix(2, 2, mxCOMPLEX));
  Array sparse_img = sparse(doubles({2, 2}));
  Array four_d = doubles({2, 2, 2, 2});
  Array chars_img = text("ab");
  const std::string classes =
      "Expecting a real array of class uint8, uint16, single or double for argument img";
  for (const mxArray* img : {logical.get(), int8.get(), complex.get(), sparse_img.get(),
                             chars_img.get()})
    expect_refused(m.call(1, remap, {img, mu.get(), mv.get(), zero.get(), one.get()}), classes);
  expect_refused(m.call(1, remap, {four_d.get(), mu.get(), mv.get(), zero.get(), one.get()}),
                 "Expecting an array of at most 3 dimensions for argument img");
  // mu serves as the image here, since a 2 x 2 double array is acceptable as one; that leaves the
  // 1 x 3 mv as the mismatch.
  expect_refused(m.call(1, remap, {mu.get(), mu.get(), mv3.get(), zero.get(), one.get()}),
                 "Error in dimension of argument mv");
  expect_refused(m.call(1, remap, {mu.get(), int8.get(), mv.get(), zero.get(), one.get()}),
                 "Expecting a real array of class double for argument mu");
}

}  // namespace
