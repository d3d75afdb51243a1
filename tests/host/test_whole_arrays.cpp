// Whole arrays in and out of the whole-array wrapper form (the calibration's
// and camera_kernels'): a real double matrix of any size as one argument,
// outputs that the operation makes in the sizes it decides, and the
// refusals, with nothing left behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "array_call.h"
#include "module_host.h"

using namespace host;

namespace {

using namespace binding;

// Hands back the matrix transposed and its element count as a 1 x 1 x 1
// array, so that both outputs' sizes come from the input.
void transpose_and_count(block<double> a, array_results& out) {
  double* t = out.make<double>({a.cols, a.rows});
  for (std::size_t r = 0; r < a.rows; ++r)
    for (std::size_t c = 0; c < a.cols; ++c) t[r * a.cols + c] = a.data[c * a.rows + r];
  *out.make<double>({1, 1, 1}) = static_cast<double>(a.rows * a.cols);
}

// Operations that get their own outputs wrong: one output of two, and a
// failure once the first output exists.
void too_few(block<double>, array_results& out) { *out.make<double>({1, 1}) = 1; }
void fails_after_one(block<double>, array_results& out) {
  *out.make<double>({1, 1}) = 1;
  fail("the second output cannot be had");
}

constexpr auto transposing = on_arrays("transpose", args(matrix("A")), 2, &transpose_and_count);
constexpr auto faulty = on_arrays("faulty", args(matrix("A")), 2, &too_few);
constexpr auto failing = on_arrays("failing", args(matrix("A")), 2, &fails_after_one);

struct Call {
  std::vector<mxArray*> outputs;
  std::string error;
  long arrays_left = 0;  // arrays the call made and left out of its outputs
};

template <class Declaration>
Call run(const Declaration& d, int nlhs, std::vector<const mxArray*> args) {
  Array id = scalar(0);
  args.insert(args.begin(), id.get());
  Call c;
  c.outputs.assign(4, nullptr);
  const long before = mxPlatformLiveArrays();
  try {
    d(nlhs, c.outputs.data(), static_cast<int>(args.size()), args.data());
  } catch (const call_error& e) {
    c.error = e.what();
  }
  c.arrays_left = mxPlatformLiveArrays() - before;
  for (mxArray* out : c.outputs) c.arrays_left -= out != nullptr;
  return c;
}

TEST(WholeArrays, OutputsTakeTheSizesTheOperationGives) {
  for (const auto& dims : std::vector<std::vector<size_t>>{{2, 3}, {1, 1}, {0, 4}, {5, 1}}) {
    std::vector<double> values;
    for (size_t i = 0; i < dims[0] * dims[1]; ++i) values.push_back(0.5 * static_cast<double>(i));
    Array a = doubles(dims, values);
    Call c = run(transposing, 2, {a.get()});
    ASSERT_EQ(c.error, "");
    Array t(c.outputs[0]), n(c.outputs[1]);
    EXPECT_EQ(mxGetM(t.get()), dims[1]);
    EXPECT_EQ(mxGetN(t.get()), dims[0]);
    for (size_t r = 0; r < dims[0]; ++r)
      for (size_t col = 0; col < dims[1]; ++col)
        EXPECT_EQ(mxGetPr(t.get())[r * dims[1] + col], values[col * dims[0] + r]);
    EXPECT_EQ(mxGetNumberOfDimensions(n.get()), 2u);  // trailing 1s are dropped
    EXPECT_EQ(mxGetPr(n.get())[0], static_cast<double>(values.size()));
  }
}

TEST(WholeArrays, RefusalsLeaveNoOutput) {
  Array ok = doubles({2, 2}, {1, 2, 3, 4});
  Array three_d = doubles({2, 2, 2});
  Array single = numeric(mxSINGLE_CLASS, {2, 2});
  Array integers = numeric(mxINT32_CLASS, {2, 2});
  Array chars = host::text("ab");
  Array sparse_one = host::sparse(doubles({2, 2}, {1, 0, 0, 1}));
  struct Case {
    int nlhs;
    std::vector<const mxArray*> args;
    std::string error;
  };
  const Case cases[] = {
      {2, {three_d.get()}, "Error in dimension of argument A"},
      {2, {single.get()}, "Expecting real double matrix for argument A"},
      {2, {integers.get()}, "Expecting real double matrix for argument A"},
      {2, {chars.get()}, "Expecting real double matrix for argument A"},
      {2, {sparse_one.get()}, "Expecting real double matrix for argument A"},
      {1, {ok.get()}, "Wrong number of arguments to function transpose"},
      {2, {ok.get(), ok.get()}, "Wrong number of arguments to function transpose"},
  };
  for (const Case& k : cases) {
    Call c = run(transposing, k.nlhs, k.args);
    EXPECT_EQ(c.error, k.error);
    for (mxArray* out : c.outputs) EXPECT_EQ(out, nullptr);
    EXPECT_EQ(c.arrays_left, 0);
  }
  // A made output is destroyed when the call does not succeed.
  for (const auto& [declaration, error] :
       {std::pair{&faulty, "faulty made too few outputs"},
        std::pair{&failing, "the second output cannot be had"}}) {
    Call c = run(*declaration, 2, {ok.get()});
    EXPECT_EQ(c.error, error);
    for (mxArray* out : c.outputs) EXPECT_EQ(out, nullptr);
    EXPECT_EQ(c.arrays_left, 0);
  }
}

}  // namespace
