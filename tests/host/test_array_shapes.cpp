// Shapes declared in a whole-array wrapper: a matrix of fixed columns and
// any rows, a fixed element count (or none), and shapes taken from an earlier argument
// (the same size, one value per row, a column per element), each tested
// before the argument's class and in declared order, with the binding's
// message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "array_call.h"
#include "module_host.h"

using namespace host;

namespace {

using namespace binding;

// Hand back the sizes of what they were given, so that a table sees what
// reached the operation.
void sizes_of(block<double> a, block<double> b, array_results& out) {
  double* s = out.make<double>({1, 4});
  s[0] = static_cast<double>(a.rows);
  s[1] = static_cast<double>(a.cols);
  s[2] = static_cast<double>(b.rows);
  s[3] = static_cast<double>(b.cols);
}
void counts_of(const array_view<double>& a, const array_view<std::int32_t>& b,
               const array_view<double>& c, array_results& out) {
  double* s = out.make<double>({1, 3});
  s[0] = static_cast<double>(a.count());
  s[1] = static_cast<double>(b.count());
  s[2] = static_cast<double>(c.count());
}

constexpr auto fixed_shapes =
    on_arrays("fixed_shapes", args(matrix_rows("P", 2, 1), values("V", 3)), 1, &sizes_of);
constexpr auto maybe_sized =
    on_arrays("maybe_sized", args(matrix("A"), values_or_none("S", 2)), 1, &sizes_of);
constexpr auto labelled =
    on_arrays("labelled", args(matrix_rows("P", 2), one_per_row_of("P", matrix("L"))), 1, &sizes_of);
constexpr auto maps = on_arrays(
    "maps",
    args(array<double>("mu", 2), same_size_as("mu", array<std::int32_t>("index", 2)),
         column_per_element_of("mu", 2, array<double>("F", 2))),
    1, &counts_of);

// The earlier argument of a relation is found when the wrapper is made.
static_assert(std::get<1>(labelled.kinds).index == 0);
static_assert(std::get<1>(maps.kinds).index == 0 && std::get<2>(maps.kinds).index == 0);

// The error of a call, or the numbers of its one output.
template <class Declaration>
std::string outcome(const Declaration& d, std::vector<const mxArray*> args) {
  Array id = scalar(0);
  args.insert(args.begin(), id.get());
  mxArray* out[1] = {nullptr};
  const long before = mxPlatformLiveArrays();
  std::string said;
  try {
    d(1, out, static_cast<int>(args.size()), args.data());
  } catch (const call_error& e) {
    said = e.what();
  }
  if (out[0] != nullptr) {
    Array result(out[0]);
    for (double x : reals(result.get())) said += std::to_string(static_cast<long>(x)) + " ";
  }
  EXPECT_EQ(mxPlatformLiveArrays() - before, 0);
  return said;
}

const std::string shape_P = "Error in dimension of argument P";
const std::string shape_V = "Error in dimension of argument V";

TEST(ArrayShapes, FixedColumnsAndFixedCounts) {
  Array v3 = doubles({1, 3});
  struct Case {
    std::vector<size_t> p, v;
    std::string said;
  };
  const Case cases[] = {
      {{4, 2}, {1, 3}, "4 2 1 3 "},
      {{1, 2}, {3, 1}, "1 2 3 1 "},  // a row or a column of three
      {{0, 2}, {1, 3}, shape_P},     // fewer rows than the least
      {{4, 3}, {1, 3}, shape_P},
      {{2, 1}, {1, 3}, shape_P},
      {{4, 2, 2}, {1, 3}, shape_P},
      {{4, 2}, {1, 2}, shape_V},
      {{4, 2}, {2, 2}, shape_V},
      {{4, 2}, {0, 0}, shape_V},
      {{4, 2}, {1, 1, 3}, shape_V},  // three values, but not a vector or matrix
  };
  for (const Case& k : cases) {
    Array p = doubles(k.p), v = doubles(k.v);
    EXPECT_EQ(outcome(fixed_shapes, {p.get(), v.get()}), k.said);
  }
  // Two values or none.
  const Case optional[] = {
      {{1, 1}, {1, 2}, "1 1 1 2 "},
      {{1, 1}, {2, 1}, "1 1 2 1 "},
      {{1, 1}, {0, 0}, "1 1 0 0 "},
      {{1, 1}, {0, 5}, "1 1 0 5 "},
      {{1, 1}, {1, 1}, "Error in dimension of argument S"},
      {{1, 1}, {1, 3}, "Error in dimension of argument S"},
      {{1, 1}, {0, 2, 2}, "Error in dimension of argument S"},
  };
  for (const Case& k : optional) {
    Array a = doubles(k.p), size = doubles(k.v);
    EXPECT_EQ(outcome(maybe_sized, {a.get(), size.get()}), k.said);
  }
}

TEST(ArrayShapes, ShapesTakenFromAnEarlierArgument) {
  struct Labels {
    std::vector<size_t> p, l;
    std::string said;
  };
  const Labels labels[] = {
      {{4, 2}, {4, 1}, "4 2 4 1 "},
      {{4, 2}, {1, 4}, "4 2 1 4 "},
      {{4, 2}, {2, 2}, "4 2 2 2 "},  // one value per row, in any layout
      {{0, 2}, {0, 0}, "0 2 0 0 "},
      {{4, 2}, {3, 1}, "Error in dimension of argument L"},
      {{4, 2}, {1, 1}, "Error in dimension of argument L"},
      {{4, 2}, {1, 1, 4}, "Error in dimension of argument L"},
  };
  for (const Labels& k : labels) {
    Array p = doubles(k.p), l = doubles(k.l);
    EXPECT_EQ(outcome(labelled, {p.get(), l.get()}), k.said);
  }

  struct Maps {
    std::vector<size_t> mu, index, f;
    std::string said;
  };
  const Maps cases[] = {
      {{3, 4}, {3, 4}, {2, 12}, "12 12 24 "},
      {{0, 4}, {0, 4}, {2, 0}, "0 0 0 "},
      {{3, 4}, {4, 3}, {2, 12}, "Error in dimension of argument index"},
      {{3, 4}, {3, 4, 1, 2}, {2, 12}, "Error in dimension of argument index"},
      {{3, 4}, {3, 4}, {12, 2}, "Error in dimension of argument F"},
      {{3, 4}, {3, 4}, {2, 11}, "Error in dimension of argument F"},
      {{3, 4}, {3, 4}, {2, 6, 2}, "Error in dimension of argument F"},
  };
  for (const Maps& k : cases) {
    Array mu = doubles(k.mu), index = numeric(mxINT32_CLASS, k.index), f = doubles(k.f);
    EXPECT_EQ(outcome(maps, {mu.get(), index.get(), f.get()}), k.said);
  }
}

// Each argument is tested whole, shape first, before the next one; a
// relation is a shape test and comes before the argument's own.
TEST(ArrayShapes, ShapeBeforeClassInDeclaredOrder) {
  Array p_bad_shape_and_class = numeric(mxSINGLE_CLASS, {4, 3});
  Array p_single = numeric(mxSINGLE_CLASS, {4, 2});
  Array p = doubles({4, 2}), v_bad = numeric(mxINT32_CLASS, {1, 2});
  Array v_single = numeric(mxSINGLE_CLASS, {1, 3});
  EXPECT_EQ(outcome(fixed_shapes, {p_bad_shape_and_class.get(), v_bad.get()}), shape_P);
  EXPECT_EQ(outcome(fixed_shapes, {p_single.get(), v_bad.get()}),
            "Expecting real double matrix for argument P");
  EXPECT_EQ(outcome(fixed_shapes, {p.get(), v_bad.get()}), shape_V);
  EXPECT_EQ(outcome(fixed_shapes, {p.get(), v_single.get()}),
            "Expecting real double matrix for argument V");

  Array mu = doubles({3, 4}), index_double = doubles({3, 4}), index_wrong = doubles({4, 3});
  Array mu_single = numeric(mxSINGLE_CLASS, {3, 4}), f = doubles({2, 12});
  Array index_3d = numeric(mxINT32_CLASS, {3, 4, 2});
  EXPECT_EQ(outcome(maps, {mu_single.get(), index_wrong.get(), f.get()}),
            "Expecting a real array of class double for argument mu");
  EXPECT_EQ(outcome(maps, {mu.get(), index_wrong.get(), f.get()}),
            "Error in dimension of argument index");
  EXPECT_EQ(outcome(maps, {mu.get(), index_double.get(), f.get()}),
            "Expecting a real array of class int32 for argument index");
  // An earlier argument's own tests come before a later argument's relation.
  Array mu_3d = doubles({3, 4, 2});
  EXPECT_EQ(outcome(maps, {mu_3d.get(), index_3d.get(), f.get()}),
            "Expecting an array of at most 2 dimensions for argument mu");
  Array l_text = host::text("abcd");
  EXPECT_EQ(outcome(labelled, {p.get(), l_text.get()}),
            "Expecting real double matrix for argument L");
}

}  // namespace
