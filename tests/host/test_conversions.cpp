// The numeric conversions of the binding layer on platform arrays: every
// accepted class into double, float and unsigned, integers read as signed at
// their width, doubles truncated to unsigned through 64 bits, and the classes
// that are refused with the destination left untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "module_host.h"
#include "numeric.h"

using namespace host;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// Powers of two are exact in a double, and so are nearby integers below 2^53, so table entries
// such as two32 - 1 reach the arrays without rounding.
constexpr double two32 = 4294967296.0;
constexpr double two63 = 9223372036854775808.0;

const char* class_name(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxCELL_CLASS: return "cell";
    default: return "other";
  }
}

// Source values are given as doubles and stored in the array's class.
template <class T>
struct Conversion {
  mxClassID source;
  std::vector<double> values;
  // Paired with values by index. The bitwise loops run over the converted elements and index this
  // vector, so an entry shorter than values would read past its end.
  std::vector<T> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter of a failing case, as in "uint8 200 255 127".
template <class T>
void PrintTo(const Conversion<T>& c, std::ostream* os) {
  *os << class_name(c.source);
  for (double v : c.values) *os << ' ' << v;
}

// The conversion receives only a bare output pointer, so the buffer is sized to the element count
// first. A refusal is recorded without stopping the test, and the zero-filled buffer is still
// returned for comparison.
template <class T>
std::vector<T> converted(const Conversion<T>& c) {
  Array a = numeric(c.source, {1, c.values.size()}, c.values);
  std::vector<T> out(c.values.size());
  EXPECT_EQ(binding::_get_numeric<T>(a.get(), out.data()), 1);
  return out;
}

// Compares representations because == would accept 0.0 for -0.0 and would reject a NaN against
// itself. T has to be a type without padding bytes, as double, float and unsigned are here.
template <class T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- to double ----

const Conversion<double> to_double[] = {
    {mxUINT8_CLASS, {200, 255, 127}, {-56, -1, 127}},
    {mxINT8_CLASS, {-128, 5}, {-128, 5}},
    {mxUINT16_CLASS, {65535, 40000}, {-1, 40000 - 65536.0}},
    {mxINT16_CLASS, {-2, 32767}, {-2, 32767}},
    {mxUINT32_CLASS, {two32 - 1, 3e9}, {-1, 3e9 - two32}},
    {mxINT32_CLASS, {-2147483648.0, 16777217}, {-2147483648.0, 16777217}},
    {mxDOUBLE_CLASS, {0.1, -0.0, 1e300, -inf, nan}, {0.1, -0.0, 1e300, -inf, nan}},
};

class ToDouble : public ::testing::TestWithParam<Conversion<double>> {};

// An unsigned source is reinterpreted as signed at its own width: uint8 200 becomes 200 - 256 =
// -56, and uint16 40000 becomes 40000 - 65536 = -25536. Double sources must arrive bit for bit,
// including the sign of zero and the NaN.
TEST_P(ToDouble, ReadsSignedAtTheWidthOrCopiesTheBits) {
  const auto& c = GetParam();
  const std::vector<double> out = converted(c);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(same_bits(out[i], c.expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Classes, ToDouble, ::testing::ValuesIn(to_double));

// ---- to float ----

const Conversion<float> to_float[] = {
    {mxUINT8_CLASS, {200}, {-56.0f}},
    {mxINT16_CLASS, {-2, -32768}, {-2.0f, -32768.0f}},
    {mxUINT16_CLASS, {65535}, {-1.0f}},
    {mxINT32_CLASS, {16777217, 16777219, -16777217}, {16777216.0f, 16777220.0f, -16777216.0f}},
    {mxUINT32_CLASS, {two32 - 1}, {-1.0f}},
    {mxDOUBLE_CLASS, {0.1, 2.5, -0.0, 16777217}, {0.1f, 2.5f, -0.0f, 16777216.0f}},
};

class ToFloat : public ::testing::TestWithParam<Conversion<float>> {};

// From 2^24 = 16777216 upwards floats are 2 apart, so 16777217 lies halfway and goes to the even
// significand, 16777216, while 16777219 goes up to 16777220. Those two values tell ties-to-even
// apart from truncation and from always rounding up.
TEST_P(ToFloat, RoundsToTheNearestFloat) {
  const auto& c = GetParam();
  const std::vector<float> out = converted(c);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(same_bits(out[i], c.expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Classes, ToFloat, ::testing::ValuesIn(to_float));

// ---- to unsigned ----

const Conversion<unsigned> to_unsigned[] = {
    {mxUINT8_CLASS, {200}, {4294967296u - 56}},
    {mxINT8_CLASS, {-1, 100}, {4294967295u, 100}},
    {mxINT16_CLASS, {-2}, {4294967294u}},
    {mxUINT16_CLASS, {65535}, {4294967295u}},
    {mxINT32_CLASS, {-1, 7}, {4294967295u, 7}},
    {mxUINT32_CLASS, {two32 - 1}, {4294967295u}},
    {mxDOUBLE_CLASS, {-1.0, 2.9, -0.5, 1.7, -2.5}, {4294967295u, 2, 0, 1, 4294967294u}},
    // Truncated to 64 bits, the low 32 kept; NaN and beyond 64 bits give 0.
    {mxDOUBLE_CLASS, {two32, two32 + 5, -two32 - 1, 1e15}, {0, 5, 4294967295u, 2764472320u}},
    {mxDOUBLE_CLASS, {nan, inf, -inf, 1e300, -1e300, two63, -two63}, {0, 0, 0, 0, 0, 0, 0}},
};

class ToUnsigned : public ::testing::TestWithParam<Conversion<unsigned>> {};

// A negative result wraps modulo 2^32: uint8 200 is read as -56 and gives 4294967240, and the
// double -2.5 truncates to -2 and gives 4294967294. -two32 - 1 fits in 64 bits, and its low half
// is all ones, hence 4294967295.
TEST_P(ToUnsigned, KeepsTheLow32Bits) {
  const auto& c = GetParam();
  EXPECT_EQ(converted(c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Classes, ToUnsigned, ::testing::ValuesIn(to_unsigned));

// 1e15 is 0x38D7EA4C68000: its low 32 bits, worked out independently.
static_assert((1000000000000000ull & 0xFFFFFFFFull) == 2764472320ull, "low bits of 1e15");

// This holds for the default signed reading, where the imaginary 4 is ignored and 3.75 truncates
// to 3 for unsigned. The by-value reading refuses complex input instead.
TEST(Conversion, ReadsOnlyTheRealPart) {
  Array z = complex_scalar(3.75, 4);
  double d = 0;
  float f = 0;
  unsigned u = 0;
  EXPECT_EQ(binding::_get_numeric<double>(z.get(), &d), 1);
  EXPECT_EQ(binding::_get_numeric<float>(z.get(), &f), 1);
  EXPECT_EQ(binding::_get_numeric<unsigned>(z.get(), &u), 1);
  EXPECT_EQ(d, 3.75);
  EXPECT_EQ(f, 3.75f);
  EXPECT_EQ(u, 3u);
}

// The output is flat and follows storage order, so the first column, 1 and -2, comes before the
// second.
TEST(Conversion, KeepsColumnMajorOrder) {
  Array a = numeric(mxINT16_CLASS, {2, 2}, {1, -2, 3, -4});
  double out[4];
  ASSERT_EQ(binding::_get_numeric<double>(a.get(), out), 1);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{1, -2, 3, -4}));
}

// ---- refused classes and empty arrays ----

struct Refused {
  // Also becomes the suffix of the generated test name, so it must be unique in the table and
  // limited to letters, digits and underscores.
  const char* name;
  // A maker rather than an array, so that platform arrays are created inside the running test and
  // not during static initialisation of the table.
  Array (*make)();
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

const Refused refused[] = {
    {"single", [] { return numeric(mxSINGLE_CLASS, {1, 2}, {1, 2}); }},
    {"logical", [] { return numeric(mxLOGICAL_CLASS, {1, 2}, {1, 0}); }},
    {"int64", [] { return numeric(mxINT64_CLASS, {1, 2}, {1, 2}); }},
    {"uint64", [] { return numeric(mxUINT64_CLASS, {1, 2}, {1, 2}); }},
    {"char", [] { return text("ab"); }},
    {"cell", [] { return cell(1, 2); }},
    {"sparse_double", [] { return sparse(doubles({1, 2}, {1, 2})); }},
    {"sparse_int32", [] { return sparse(numeric(mxINT32_CLASS, {1, 2}, {1, 2})); }},
};

class RefusedClass : public ::testing::TestWithParam<Refused> {};

// Two slots match the two elements of each array in the refused table, so a conversion that wrote
// one element before giving up would be caught as well.
template <class T>
void expect_refused(const mxArray* a, T sentinel) {
  T out[2] = {sentinel, sentinel};
  EXPECT_EQ(binding::_get_numeric<T>(a, out), 0);
  EXPECT_TRUE(same_bits(out[0], sentinel));
  EXPECT_TRUE(same_bits(out[1], sentinel));
}

TEST_P(RefusedClass, WritesNothing) {
  Array a = GetParam().make();
  expect_refused<double>(a.get(), -123.5);
  expect_refused<float>(a.get(), -123.5f);
  expect_refused<unsigned>(a.get(), 0xA5A5A5A5u);
}

INSTANTIATE_TEST_SUITE_P(Classes, RefusedClass, ::testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

// The buffer has one slot although nothing should be stored, so a stray write shows up as a
// changed sentinel. The return value 1 is what separates an empty array from a refused one.
template <class T>
void expect_empty_converts(const mxArray* a, T sentinel) {
  T out[1] = {sentinel};
  EXPECT_EQ(binding::_get_numeric<T>(a, out), 1);
  EXPECT_TRUE(same_bits(out[0], sentinel));
}

TEST(Conversion, EmptyArraysSucceedWithNothingWritten) {
  for (mxClassID id : {mxDOUBLE_CLASS, mxINT8_CLASS, mxUINT8_CLASS, mxINT16_CLASS, mxUINT16_CLASS,
                       mxINT32_CLASS, mxUINT32_CLASS}) {
    // One zero dimension is enough to make an array empty, wherever it stands and also in three
    // dimensions.
    for (std::vector<size_t> d : {std::vector<size_t>{0, 0}, {1, 0}, {0, 3}, {2, 0, 2}}) {
      SCOPED_TRACE(class_name(id));
      Array a = numeric(id, d);
      expect_empty_converts<double>(a.get(), -123.5);
      expect_empty_converts<float>(a.get(), -123.5f);
      expect_empty_converts<unsigned>(a.get(), 0xA5A5A5A5u);
    }
  }
}

}  // namespace

// ---- the reading by value (camera_kernels, camera_calibration) ----

// Sets the module's reading for one test, and puts the specified one back.
class ByValue : public ::testing::Test {
 protected:
  // The reading is state shared by the whole process, and the tests above depend on as_signed.
  // GoogleTest runs TearDown even after a fatal assertion in the body, so by_value does not leak
  // into later tests.
  void SetUp() override { binding::module_number_reading() = binding::number_reading::by_value; }
  void TearDown() override { binding::module_number_reading() = binding::number_reading::as_signed; }
};

// Here uint8 200 stays 200, and the single and 64-bit integer classes, refused under the signed
// reading, are accepted. The single 0.1 is expected as the widened 0.1f, because storing it in the
// array has already rounded it.
TEST_F(ByValue, EveryNumericClassByItsValue) {
  const Conversion<double> cases[] = {
      {mxUINT8_CLASS, {200, 255, 0}, {200, 255, 0}},
      {mxINT8_CLASS, {-128, 127}, {-128, 127}},
      {mxUINT16_CLASS, {65535, 40000}, {65535, 40000}},
      {mxINT16_CLASS, {-32768, 32767}, {-32768, 32767}},
      {mxUINT32_CLASS, {two32 - 1, 3e9}, {two32 - 1, 3e9}},
      {mxINT32_CLASS, {-2147483648.0, 16777217}, {-2147483648.0, 16777217}},
      {mxINT64_CLASS, {-two63, -12345}, {-two63, -12345}},
      {mxUINT64_CLASS, {two63, 5}, {two63, 5}},
      {mxSINGLE_CLASS, {0.1, -inf}, {static_cast<double>(0.1f), -inf}},
      {mxDOUBLE_CLASS, {0.1, -0.0}, {0.1, -0.0}},
  };
  for (const Conversion<double>& c : cases) {
    SCOPED_TRACE(class_name(c.source));
    const std::vector<double> out = converted(c);
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_TRUE(same_bits(out[i], c.expected[i])) << out[i] << " " << c.expected[i];
  }
  Array uint8_200 = numeric(mxUINT8_CLASS, {1, 1}, {200});
  float f = 0;
  ASSERT_EQ(binding::_get_numeric<float>(uint8_200.get(), &f), 1);
  EXPECT_EQ(f, 200.0f);
}

// Complex numbers, logical values, characters and sparse arrays are refused.
TEST_F(ByValue, RefusesComplexNumbersAndWhatIsNotANumber) {
  for (const Refused& r : refused) {
    Array a = r.make();
    // These three classes are in the shared table because the signed reading refuses them, but
    // this reading converts them, so they are skipped.
    if (mxIsInt64(a.get()) || mxIsUint64(a.get()) || mxIsSingle(a.get())) continue;
    SCOPED_TRACE(r.name);
    expect_refused<double>(a.get(), -123.5);
  }
  // The imaginary part is zero, yet refusal is still expected: being complex counts, not the value
  // stored there.
  Array complex_number = complex_scalar(200, 0);
  expect_refused<double>(complex_number.get(), -123.5);
}
