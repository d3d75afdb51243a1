// Whole arrays in and out of a non-vectorised wrapper (the calibration's
// form): a real double matrix of any size as one argument, outputs whose
// sizes the operation decides, and the refusals, with nothing left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_host.h"
#include "skeleton.h"

using namespace host;

namespace {

using namespace binding;

// Hands back the matrix transposed and its element count as a 1 x 1 x 1
// array, so that both outputs' sizes come from the input.
whole_arrays<2> transpose_and_count(block<double> a) {
  whole_arrays<2> out;
  out[0].dims = {a.cols, a.rows};
  for (std::size_t r = 0; r < a.rows; ++r)
    for (std::size_t c = 0; c < a.cols; ++c) out[0].values.push_back(a.data[c * a.rows + r]);
  out[1] = {{1, 1, 1}, {static_cast<double>(a.rows * a.cols)}};
  return out;
}

// An operation that gets its own output wrong.
whole_arrays<1> wrong_size(block<double>) { return {whole_array{{2, 2}, {1, 2, 3}}}; }

constexpr auto transposing = once("transpose", args(matrix("A")), &transpose_and_count);
constexpr auto faulty = once("faulty", args(matrix("A")), &wrong_size);

struct Call {
  std::vector<mxArray*> outputs;
  std::string error;
};

template <class Declaration>
Call run(const Declaration& d, int nlhs, std::vector<const mxArray*> args) {
  Array id = scalar(0);
  args.insert(args.begin(), id.get());
  Call c;
  c.outputs.assign(4, nullptr);
  try {
    d(nlhs, c.outputs.data(), static_cast<int>(args.size()), args.data());
  } catch (const call_error& e) {
    c.error = e.what();
  }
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
  }
  Call c = run(faulty, 1, {ok.get()});
  EXPECT_EQ(c.error, "Output of the wrong size");
  EXPECT_EQ(c.outputs[0], nullptr);
}

}  // namespace
