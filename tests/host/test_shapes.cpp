// The shape functions of the binding layer on platform arrays: effective
// dimension counts, element counts, recording and comparing a call's vector
// shape, broadcast strides and the fixed dimensions of vector and matrix
// arguments.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "module_host.h"
#include "shapes.h"

using namespace host;

namespace {

using List = std::array<std::size_t, 4>;

// Plain arrays would be compared by address in EXPECT_EQ; a std::array is compared entry by entry
// and printed in full on failure.
List list_of(const binding::VectorShape& shape) {
  return {shape.list[0], shape.list[1], shape.list[2], shape.list[3]};
}

// Sizes {2, 3, 4} become 2x3x4, with no separator before the first one.
std::string dims_text(const std::vector<size_t>& d) {
  std::string s;
  for (size_t k = 0; k < d.size(); ++k) s += (k ? "x" : "") + std::to_string(d[k]);
  return s;
}

// ---- effective dimension count and element count ----

struct Counted {
  std::vector<size_t> dims;
  int n_dims;
  std::size_t length;
};

void PrintTo(const Counted& c, std::ostream* os) { *os << dims_text(c.dims); }

// The dimension count is the position of the last size that is not one: none for 1 by 1, 1 for 3
// by 1, 2 for 1 by 3, 3 for 1 by 1 by 3. A zero counts as such a size, so 0 by 1 gives 1 and 1 by
// 0 gives 2, while the element count is the plain product.
const Counted counted[] = {
    {{1, 1}, 0, 1},          {{3, 1}, 1, 3},          {{0, 1}, 1, 0},
    {{1, 3}, 2, 3},          {{0, 0}, 2, 0},          {{1, 0}, 2, 0},
    {{3, 3}, 2, 9},          {{2, 0, 4}, 3, 0},       {{1, 1, 3}, 3, 3},
    {{2, 3, 4, 5}, 4, 120},  {{1, 1, 1, 1, 2}, 5, 2},
};

class Counts : public ::testing::TestWithParam<Counted> {};

TEST_P(Counts, EffectiveDimensionsAndElements) {
  const Counted& c = GetParam();
  Array a = doubles(c.dims);
  EXPECT_EQ(binding::_n_dims(a.get()), c.n_dims);
  EXPECT_EQ(binding::_arraylen(a.get()), c.length);
}

INSTANTIATE_TEST_SUITE_P(Arrays, Counts, ::testing::ValuesIn(counted));

// ---- one call's arguments, checked in order ----

constexpr std::size_t kStart = 7;  // a stride start value no rule produces

struct Argument {
  std::vector<size_t> dims;
  // How many leading sizes belong to one element. Only the sizes after them form the vector shape:
  // {4, 5} with 1 is five vectors of four.
  int f;
  int fits;
  std::size_t stride;  // expected when it fits: kStart kept, or 0 for broadcast
};

struct Sequence {
  const char* name;
  std::vector<Argument> arguments;
  // Count and list are those expected after the last argument, whether or not it fitted.
  int count;
  List list;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

// The first argument with sizes beyond its fixed ones records the shape, and later ones must match
// it. An argument with nothing beyond them fits any shape, gets stride 0 and records nothing. In
// the last entry 1 by 3 is recorded first; {2, 2, 1, 3} with two fixed sizes leaves 1 by 3 and
// fits.
const Sequence sequences[] = {
    {"all_single", {{{1, 1}, 0, 1, 0}, {{1, 1}, 0, 1, 0}, {{1, 1}, 0, 1, 0}}, 0, {1, 1, 1, 1}},
    {"column_single_column",
     {{{3, 1}, 0, 1, kStart}, {{1, 1}, 0, 1, 0}, {{3, 1}, 0, 1, kStart}}, 1, {3, 1, 1, 1}},
    {"row", {{{1, 3}, 0, 1, kStart}}, 2, {1, 3, 1, 1}},
    {"empty", {{{0, 0}, 0, 1, kStart}}, 2, {0, 0, 1, 1}},
    {"empty_column", {{{0, 1}, 0, 1, kStart}}, 1, {0, 1, 1, 1}},
    {"page_of_three", {{{1, 1, 3}, 0, 1, kStart}}, 3, {1, 1, 3, 1}},
    {"four_dimensions", {{{2, 3, 4, 5}, 0, 1, kStart}, {{2, 3, 4, 5}, 0, 1, kStart}}, 4,
     {2, 3, 4, 5}},
    {"matrix_after_transpose", {{{3, 2}, 0, 1, kStart}, {{2, 3}, 0, 0, 0}}, 2, {3, 2, 1, 1}},
    {"row_after_column", {{{3, 1}, 0, 1, kStart}, {{1, 3}, 0, 0, 0}}, 1, {3, 1, 1, 1}},
    {"empty_after_column", {{{3, 1}, 0, 1, kStart}, {{0, 0}, 0, 0, 0}}, 1, {3, 1, 1, 1}},
    {"third_size_differs", {{{2, 3, 4}, 0, 1, kStart}, {{2, 3, 5}, 0, 0, 0}}, 3, {2, 3, 4, 1}},
    {"fourth_size_differs", {{{2, 3, 4, 5}, 0, 1, kStart}, {{2, 3, 4, 6}, 0, 0, 0}}, 4, {2, 3, 4, 5}},
    // Only 4 - f entries are compared: the skeleton itself refuses this call
    // (five dimensions in all for the second argument).
    {"vectors_beside_four_dimensions", {{{1, 2, 3, 4}, 0, 1, kStart}, {{5, 1, 2, 3}, 1, 1, kStart}},
     4, {1, 2, 3, 4}},
    {"single_after_row", {{{1, 3}, 0, 1, kStart}, {{1, 1}, 0, 1, 0}}, 2, {1, 3, 1, 1}},
    // One fixed dimension: the sizes beyond it are the vector shape.
    {"vectors_in_columns", {{{4, 5}, 1, 1, kStart}}, 1, {5, 1, 1, 1}},
    {"one_vector", {{{4, 1}, 1, 1, 0}}, 0, {1, 1, 1, 1}},
    {"vectors_in_pages", {{{4, 2, 3}, 1, 1, kStart}}, 2, {2, 3, 1, 1}},
    // Vector sizes line up from entry 0 whatever the fixed dimension count,
    // and the recorded count is not compared.
    {"vectors_beside_column", {{{3, 1}, 0, 1, kStart}, {{4, 3}, 1, 1, kStart}}, 1, {3, 1, 1, 1}},
    {"vectors_beside_wrong_column", {{{3, 1}, 0, 1, kStart}, {{4, 2}, 1, 0, 0}}, 1, {3, 1, 1, 1}},
    // Two fixed dimensions: any two-dimensional array is one matrix.
    {"one_matrix", {{{2, 5}, 2, 1, 0}}, 0, {1, 1, 1, 1}},
    {"matrices_in_pages", {{{2, 2, 3}, 2, 1, kStart}}, 1, {3, 1, 1, 1}},
    {"matrix_pages_after_row", {{{1, 3}, 0, 1, kStart}, {{2, 2, 1, 3}, 2, 1, kStart}}, 2,
     {1, 3, 1, 1}},
};

class InputVectorize : public ::testing::TestWithParam<Sequence> {};

TEST_P(InputVectorize, RecordsThenCompares) {
  const Sequence& s = GetParam();
  // Shared by all arguments of a sequence, because each check depends on what the earlier ones
  // recorded.
  binding::VectorShape shape;
  for (const Argument& a : s.arguments) {
    Array array = doubles(a.dims);
    // Set anew for each argument, so a stride left alone shows as kStart and cannot be mistaken
    // for a 0 from the argument before.
    std::size_t stride = kStart;
    const int fits = binding::_check_input_vectorize(array.get(), shape.count, shape.list, a.f, stride);
    EXPECT_EQ(fits, a.fits) << dims_text(a.dims);
    if (fits) {
      EXPECT_EQ(stride, a.stride) << dims_text(a.dims);
    }
  }
  // A refused argument must leave the record as it was: after 3 by 1 the misfit 1 by 3 still
  // leaves count 1 and list {3, 1, 1, 1}.
  EXPECT_EQ(shape.count, s.count);
  EXPECT_EQ(list_of(shape), s.list);
}

INSTANTIATE_TEST_SUITE_P(Calls, InputVectorize, ::testing::ValuesIn(sequences),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the variant that records only while its flag is set ----

struct Modify {
  const char* name;
  int count;  // before
  List list;  // before
  int flag;   // before
  std::vector<size_t> dims;
  int f;
  int fits;
  int count_after;
  List list_after;
  int flag_after;
};

void PrintTo(const Modify& m, std::ostream* os) { *os << m.name; }

// Recording needs both a set flag and a count of 0; otherwise the sizes are compared. An argument
// that fits clears the flag, even a single one that records nothing, while a mismatch leaves it at
// 1. With flag 0, a 1 by 3 array is compared with the list of ones and refused.
const Modify modifies[] = {
    {"records_while_flagged", 0, {1, 1, 1, 1}, 1, {1, 3}, 0, 1, 2, {1, 3, 1, 1}, 0},
    {"records_beyond_fixed", 0, {1, 1, 1, 1}, 1, {4, 2, 3}, 1, 1, 2, {2, 3, 1, 1}, 0},
    {"compares_without_flag", 0, {1, 1, 1, 1}, 0, {1, 3}, 0, 0, 0, {1, 1, 1, 1}, 0},
    {"compares_when_recorded", 1, {3, 1, 1, 1}, 1, {3, 1}, 0, 1, 1, {3, 1, 1, 1}, 0},
    {"mismatch_keeps_flag", 1, {3, 1, 1, 1}, 1, {1, 3}, 0, 0, 1, {3, 1, 1, 1}, 1},
    {"single_clears_flag", 0, {1, 1, 1, 1}, 1, {1, 1}, 0, 1, 0, {1, 1, 1, 1}, 0},
    {"one_vector_clears_flag", 0, {1, 1, 1, 1}, 1, {4, 1}, 1, 1, 0, {1, 1, 1, 1}, 0},
};

class ModifyVectorize : public ::testing::TestWithParam<Modify> {};

TEST_P(ModifyVectorize, RecordsOnlyWhileFlagged) {
  const Modify& m = GetParam();
  // Count, list and flag are passed as modifiable arguments, so the test works on copies and keeps
  // the case table constant.
  int count = m.count;
  std::size_t list[4] = {m.list[0], m.list[1], m.list[2], m.list[3]};
  int flag = m.flag;
  Array array = doubles(m.dims);
  EXPECT_EQ(binding::_check_modify_vectorize(array.get(), count, list, m.f, flag), m.fits);
  EXPECT_EQ(count, m.count_after);
  EXPECT_EQ((List{list[0], list[1], list[2], list[3]}), m.list_after);
  EXPECT_EQ(flag, m.flag_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModifyVectorize, ::testing::ValuesIn(modifies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Max, FirstUnlessLess) {
  EXPECT_EQ(binding::max(0 + 1, 2), 2);
  EXPECT_EQ(binding::max(2 + 2, 2), 4);
  // Two negative values rule out a comparison by size without sign, and the next line covers equal
  // arguments.
  EXPECT_EQ(binding::max(-3, -5), -3);
  EXPECT_EQ(binding::max(2, 2), 2);
}

// ---- fixed dimensions of a loaded numeric argument ----

struct Fixed {
  std::vector<size_t> dims;
  // The stride is the number of values from one element to the next, or 0 when there is only one
  // element to reuse. For vectors cols is 1, as they have no second fixed size.
  std::size_t stride, rows, cols;
  int count;
  List list;
};

void PrintTo(const Fixed& f, std::ostream* os) { *os << dims_text(f.dims); }

// One fixed dimension (a vector per element).
const Fixed vector_cases[] = {
    {{4, 5}, 4, 4, 1, 1, {5, 1, 1, 1}},
    {{4, 1}, 0, 4, 1, 0, {1, 1, 1, 1}},
    {{1, 5}, 1, 1, 1, 1, {5, 1, 1, 1}},
    {{4, 2, 3}, 4, 4, 1, 2, {2, 3, 1, 1}},
};
// Two fixed dimensions (a matrix per element).
const Fixed matrix_cases[] = {
    {{2, 3}, 0, 2, 3, 0, {1, 1, 1, 1}},
    {{2, 3, 4}, 6, 2, 3, 1, {4, 1, 1, 1}},
    {{2, 3, 4, 5}, 6, 2, 3, 2, {4, 5, 1, 1}},
    {{1, 1, 2}, 1, 1, 1, 1, {2, 1, 1, 1}},
};

// Two fixtures are needed because the number of fixed dimensions is a template argument and cannot
// come from the case table.
class VectorArgument : public ::testing::TestWithParam<Fixed> {};
class MatrixArgument : public ::testing::TestWithParam<Fixed> {};

// F sets how the same array is read. {2, 3, 4} with two fixed dimensions is four matrices of 2 by
// 3, so the stride is 2 * 3 = 6 and the shape {4}. {1, 1, 2} has stride 1 and not 0, because its
// two elements are distinct.
template <int F>
void check_loaded(const Fixed& c) {
  Array array = doubles(c.dims);
  // A new shape for each check, so the loaded argument is the first of its call and records its
  // sizes where a used shape would be compared.
  binding::VectorShape shape;
  binding::vector_loader<binding::number_arg<double, F>> loaded(binding::number<double, F>("v"),
                                                                array.get(), shape, 0);
  EXPECT_EQ(loaded.stride(), c.stride);
  EXPECT_EQ(loaded.fixed(0), c.rows);
  EXPECT_EQ(loaded.fixed(1), c.cols);
  EXPECT_EQ(shape.count, c.count);
  EXPECT_EQ(list_of(shape), c.list);
}

TEST_P(VectorArgument, StrideAndVectorShape) { check_loaded<1>(GetParam()); }
TEST_P(MatrixArgument, StrideAndVectorShape) { check_loaded<2>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Arrays, VectorArgument, ::testing::ValuesIn(vector_cases));
INSTANTIATE_TEST_SUITE_P(Arrays, MatrixArgument, ::testing::ValuesIn(matrix_cases));

}  // namespace
