// The sampler module end to end: its variables, string functions, printers
// and class abc, called through the gateway as MATLAB calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../meridian/meridian_ids.h"
#include "../../sampler/sampler_ids.h"
#include "module_host.h"

using namespace host;
using namespace sampler_ids;

namespace {

// Sits in the imaginary part of an abc handle. One test reads it back from a newly made object,
// and handle_to writes it to build a handle without calling the module.
constexpr double abc_code = 301728;

// A failed call leaves no output, no array and no printed text behind.
void expect_refused(const Result& r, const std::string& message) {
  EXPECT_EQ(r.error, message);
  for (const Array& out : r.outputs) EXPECT_EQ(out, nullptr);
  EXPECT_EQ(r.arrays_left, 0);
  EXPECT_EQ(r.out, "");
}

void expect_ok(const Result& r) {
  EXPECT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.arrays_left, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.window, "");  // the printers write to standard output only
}

// The real values of a successful call's first output.
std::vector<double> values_of(const Result& r) {
  expect_ok(r);
  // EXPECT failures do not stop a test, so a failed call still arrives here. The empty vector then
  // makes the caller's comparison fail instead of reading a missing array.
  return r.outputs.empty() || !r[0] ? std::vector<double>{} : reals(r[0]);
}

// Works for the functions that take no input. An empty result turns into NaN, which equals
// nothing, so the caller's EXPECT_EQ fails as well.
double value_of(const Module& m, Id id) {
  const std::vector<double> v = values_of(m.call(1, id, {}));
  return v.empty() ? std::nan("") : v[0];
}

// Sends each value through float and back, which is what the module does to numbers. 0.1 comes
// back as 0.100000001490116..., while 1.5 or 1e6 are exact in float and do not change.
std::vector<double> floats_of(std::vector<double> v) {
  for (double& x : v) x = static_cast<float>(x);
  return v;
}

// ---- the module variable and the static member ---------------------------

TEST(Sampler, VariablesRoundTripThroughFloat) {
  Module m("sampler");
  EXPECT_EQ(value_of(m, get_some_global_var), 0);
  EXPECT_EQ(value_of(m, abc_get_ghi), 0);
  struct {
    Array value;
    double expected;
  } cases[] = {
      {scalar(0.1), 0.100000001490116119384765625},  // 0.1f widened exactly
      {numeric(mxINT16_CLASS, {1, 1}, {-3}), -3},
      {numeric(mxUINT8_CLASS, {1, 1}, {200}), -56},   // read as a signed byte
      {scalar(16777217), 16777216},                   // 2^24 + 1 has no float
  };
  // The order of the cases matters after the loop: the last one leaves 16777216 in the variable,
  // and a later check expects to find it there.
  for (const auto& c : cases) {
    expect_ok(m.call(0, set_some_global_var, {c.value.get()}));
    EXPECT_EQ(value_of(m, get_some_global_var), c.expected);
  }
  EXPECT_EQ(value_of(m, abc_get_ghi), 0);  // independent of some_global_var

  // The Result is kept in a local because it owns the handle that abc_delete needs further down.
  Result made = m.call(1, abc_new, {});
  EXPECT_EQ(value_of(m, abc_get_ghi), 0);  // and of objects
  Array seven = scalar(7);
  expect_ok(m.call(0, abc_set_ghi, {seven.get()}));
  EXPECT_EQ(value_of(m, abc_get_ghi), 7);
  // Still the value of the last case, so setting ghi to 7 has not written to the other variable.
  EXPECT_EQ(value_of(m, get_some_global_var), 16777216);
  EXPECT_FALSE(m.call(0, abc_delete, {made[0]}).error);
  // ghi belongs to the class and not to an object, so 7 must outlive the only object made here.
  EXPECT_EQ(value_of(m, abc_get_ghi), 7);
}

// The inner braces destroy the first Module before the second is created. Both variables were 5 by
// then, so the zeros can only come from the new load.
TEST(Sampler, AFreshLoadStartsTheVariablesAtZero) {
  {
    Module m("sampler");
    Array five = scalar(5);
    expect_ok(m.call(0, set_some_global_var, {five.get()}));
    expect_ok(m.call(0, abc_set_ghi, {five.get()}));
  }
  Module m("sampler");
  EXPECT_EQ(value_of(m, get_some_global_var), 0);
  EXPECT_EQ(value_of(m, abc_get_ghi), 0);
}

TEST(Sampler, RefusedSettersChangeNothing) {
  Module m("sampler");
  // A value other than zero, so that a refused setter which reset its variable would be noticed at
  // the end.
  Array two = scalar(2);
  expect_ok(m.call(0, set_some_global_var, {two.get()}));
  expect_ok(m.call(0, abc_set_ghi, {two.get()}));
  Array pair = doubles({1, 2}, {1, 2});
  Array letter = text("a");
  Array single = numeric(mxSINGLE_CLASS, {1, 1}, {1});
  Array wide = numeric(mxINT64_CLASS, {1, 1}, {1});
  // Both setters share the argument name newval and so the same messages; only the argument count
  // message carries the function's own name, which is why it travels with the id.
  for (auto [id, name] : {std::pair{set_some_global_var, "set_some_global_var"},
                          std::pair{abc_set_ghi, "abc_set_ghi"}}) {
    expect_refused(m.call(0, id, {pair.get()}), "Error in dimension of argument newval");
    for (const mxArray* bad : {letter.get(), single.get(), wide.get()})
      expect_refused(m.call(0, id, {bad}), "Expecting numeric scalar for argument newval");
    // The argument itself is good here. The call is refused because it asks for one output from a
    // function that returns none.
    expect_refused(m.call(1, id, {two.get()}),
                   std::string("Wrong number of arguments to function ") + name);
  }
  EXPECT_EQ(value_of(m, get_some_global_var), 2);
  EXPECT_EQ(value_of(m, abc_get_ghi), 2);
}

// ---- strings ----------------------------------------------------------------

struct Index {
  const char* name;
  double idx;
  const char* expected;
};

// The double is cut to an integer and its low 32 bits are the index. 1.7 gives 1, -1 gives
// 4294967295 and so lies past the last message, 4294967296 is 2^32 and gives 0, and NaN also ends
// as 0.
const Index indices[] = {
    {"zero", 0, "Hello world"},
    {"one", 1, "Guten Tag, Welt"},
    {"two", 2, "Illegal index"},
    {"fraction_truncated", 1.7, "Guten Tag, Welt"},
    {"minus_one_is_the_largest_unsigned", -1, "Illegal index"},
    {"two_to_the_32_keeps_its_low_bits", 4294967296.0, "Hello world"},
    {"two_to_the_32_plus_one", 4294967297.0, "Guten Tag, Welt"},
    {"nan", std::nan(""), "Hello world"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Index& c, std::ostream* os) { *os << c.name; }

class GetStr : public ::testing::TestWithParam<Index> {};

TEST_P(GetStr, ReturnsTheMessageOfTheIndex) {
  Module m("sampler");
  Array idx = scalar(GetParam().idx);
  Result r = m.call(1, get_str, {idx.get()});
  expect_ok(r);
  const std::string expected = GetParam().expected;
  EXPECT_TRUE(mxIsChar(r[0]));
  // One column per character with no terminating zero counted: "Hello world" must come back as 1
  // by 11.
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, expected.size()}));
  EXPECT_EQ(string_of(r[0]), expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the suite, so a new entry's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Sampler, GetStr, ::testing::ValuesIn(indices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sampler, GetStrTakesIntegerClassesAndOneIndexOnly) {
  Module m("sampler");
  Array one = numeric(mxUINT8_CLASS, {1, 1}, {1});
  EXPECT_EQ(string_of(m.call(1, get_str, {one.get()})[0]), "Guten Tag, Welt");
  // The sign has to survive the step from int8 to unsigned: -1 must end past the last message, as
  // it does for a double, and not at 255 or 0 by accident of the class.
  Array minus_one = numeric(mxINT8_CLASS, {1, 1}, {-1});
  EXPECT_EQ(string_of(m.call(1, get_str, {minus_one.get()})[0]), "Illegal index");
  Array pair = doubles({1, 2}, {0, 1});
  expect_refused(m.call(1, get_str, {pair.get()}), "Error in dimension of argument idx");
  Array letter = text("a");
  expect_refused(m.call(1, get_str, {letter.get()}), "Expecting numeric scalar for argument idx");
}

struct Flip {
  const char* name;
  std::vector<size_t> dims;
  std::string in, out;  // column-major
};

// Each text has as many characters as the product of its sizes, 16 for the sentence and none for 0
// by 0. Digits, blanks and punctuation are there to show that they pass unchanged.
const Flip flips[] = {
    {"sentence", {1, 16}, "Hello, World 42!", "hELLO, wORLD 42!"},
    {"two_by_two", {2, 2}, "aCbD", "AcBd"},  // ['ab'; 'CD'] gives ['AB'; 'cd']
    {"column", {3, 1}, "aBc", "AbC"},
    {"pages", {1, 2, 2}, "xYzW", "XyZw"},
    {"empty", {0, 0}, "", ""},
    {"empty_row", {1, 0}, "", ""},
};

void PrintTo(const Flip& c, std::ostream* os) { *os << c.name; }

class FlipCase : public ::testing::TestWithParam<Flip> {};

TEST_P(FlipCase, FlipsEveryLetterAndKeepsTheShape) {
  const Flip& c = GetParam();
  Module m("sampler");
  Array in = chars(c.dims, c.in);
  Result r = m.call(1, flip_case, {in.get()});
  expect_ok(r);
  EXPECT_TRUE(mxIsChar(r[0]));
  // 0 by 0 and 1 by 0 hold the same empty text, so only this comparison tells them apart.
  EXPECT_EQ(dims(r[0]), c.dims);
  EXPECT_EQ(string_of(r[0]), c.out);
}

INSTANTIATE_TEST_SUITE_P(Sampler, FlipCase, ::testing::ValuesIn(flips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sampler, FlipCaseLeavesOtherBytesAndSignExtendsThem) {
  Module m("sampler");
  // The hex escape ends before Q, which is no hex digit, so this is two characters: the byte 0xE9
  // and the letter Q.
  Array in = chars({1, 2}, "\xE9Q");
  Result r = m.call(1, flip_case, {in.get()});
  expect_ok(r);
  const auto* units = static_cast<const mxChar*>(mxGetData(r[0]));
  // As a signed char 0xE9 is -23, and converting that to the unsigned 16-bit mxChar gives 0xFFE9
  // and not 0x00E9. The units are read directly so that the upper byte is part of the comparison.
  EXPECT_EQ(units[0], static_cast<mxChar>(static_cast<signed char>('\xE9')));
  EXPECT_EQ(units[1], static_cast<mxChar>('q'));
}

TEST(Sampler, FlipCaseRefusesNumbersAndTooManyDimensions) {
  Module m("sampler");
  // 65 is the character code of A, yet a double is not taken for text.
  Array number = scalar(65);
  expect_refused(m.call(1, flip_case, {number.get()}), "Expecting string for argument c");
  // The last size must differ from one. MATLAB drops trailing sizes of one, so five ones would
  // arrive as a 1 by 1 array and be accepted.
  Array five = chars({1, 1, 1, 1, 2}, "ab");
  expect_refused(m.call(1, flip_case, {five.get()}), "Error in dimension of argument c");
}

TEST(Sampler, PrintStrWritesOneLine) {
  Module m("sampler");
  struct {
    Array str;
    const char* line;
  } cases[] = {
      {text("hi"), "hi\n"},
      {text(""), "\n"},
      {chars({2, 3}, "abcdef"), "abc\n"},  // a taller text: its first (column count) characters
  };
  for (const auto& c : cases) {
    Result r = m.call(0, print_str, {c.str.get()});
    expect_ok(r);
    EXPECT_EQ(r.out, c.line);
  }
  Array number = scalar(1);
  expect_refused(m.call(0, print_str, {number.get()}), "Expecting string for argument str");
  Array hi = text("hi");
  // print_str has no output, so asking for one is refused before anything is printed;
  // expect_refused also checks that r.out stays empty.
  expect_refused(m.call(1, print_str, {hi.get()}),
                 "Wrong number of arguments to function print_str");
}

TEST(Sampler, RealStrcmpHasTheSignOfStrcmp) {
  Module m("sampler");
  struct {
    const char *a, *b;
    int sign;
  } cases[] = {{"abc", "abd", -1}, {"abc", "abc", 0}, {"b", "a", 1}, {"", "a", -1}, {"ab", "a", 1}};
  for (const auto& c : cases) {
    Array a = text(c.a), b = text(c.b);
    Result r = m.call(1, real_strcmp, {a.get(), b.get()});
    expect_ok(r);
    EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, 1}));
    const double v = reals(r[0])[0];
    // C fixes only the sign of strcmp's result, not its size. The expression folds it to -1, 0 or
    // 1, so a library that returns -5 for "abc" against "abd" passes as well as one that returns
    // -1.
    EXPECT_EQ((v > 0) - (v < 0), c.sign) << c.a << " vs " << c.b;
    // The result is an int carried in a double, so it has no fraction.
    EXPECT_EQ(v, std::round(v));
  }
}

TEST(Sampler, RealStrcmpTestsItsFirstArgumentFirst) {
  Module m("sampler");
  Array word = text("abc"), five = scalar(5), six = scalar(6);
  expect_refused(m.call(1, real_strcmp, {word.get(), five.get()}),
                 "Expecting string for argument _arg2");
  expect_refused(m.call(1, real_strcmp, {five.get(), word.get()}),
                 "Expecting string for argument _arg1");
  // With both arguments wrong the message names the first one, which fixes the order of the tests.
  expect_refused(m.call(1, real_strcmp, {five.get(), six.get()}),
                 "Expecting string for argument _arg1");
}

// ---- the printers -------------------------------------------------------------

struct Printed {
  const char* name;
  Id id;
  std::vector<size_t> dims;
  std::vector<double> values;  // column-major
  std::string lines;
};

// The fixed dimensions decide how an array is cut up. print_vec takes each column as one vector
// and restarts at 0, so 1 by 3 is three vectors of one value; print_mat takes each page as one
// matrix, so the same 1 by 3 gives columns 0 to 2. Numbers appear with six significant digits,
// hence 0.333333 and 1e+06.
const Printed printed[] = {
    {"num_row", print_num, {1, 2}, {1.5, 2}, "1.5\n2\n"},
    {"num_formats", print_num, {4, 1}, {0.1, 1e6, 1.0 / 3, -2.5e-7},
     "0.1\n1e+06\n0.333333\n-2.5e-07\n"},
    {"num_pages", print_num, {1, 1, 2}, {3, 4}, "3\n4\n"},
    {"num_empty", print_num, {0, 0}, {}, ""},
    {"vec_column", print_vec, {3, 1}, {1, 2, 3}, "0 1\n1 2\n2 3\n"},
    {"vec_row_is_vectors_of_one", print_vec, {1, 3}, {1, 2, 3}, "0 1\n0 2\n0 3\n"},
    {"vec_matrix_by_columns", print_vec, {2, 2}, {1, 3, 2, 4}, "0 1\n1 3\n0 2\n1 4\n"},
    {"vec_single_value", print_vec, {1, 1}, {0.1}, "0 0.1\n"},
    {"vec_four_dimensions", print_vec, {2, 1, 1, 2}, {1, 2, 3, 4}, "0 1\n1 2\n0 3\n1 4\n"},
    {"mat_two_by_two", print_mat, {2, 2}, {1, 3, 2, 4},
     "(0,0): 1\n(1,0): 3\n(0,1): 2\n(1,1): 4\n"},
    {"mat_pages_restart_their_indices", print_mat, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8},
     "(0,0): 1\n(1,0): 2\n(0,1): 3\n(1,1): 4\n(0,0): 5\n(1,0): 6\n(0,1): 7\n(1,1): 8\n"},
    {"mat_row", print_mat, {1, 3}, {0.5, 1e6, 10}, "(0,0): 0.5\n(0,1): 1e+06\n(0,2): 10\n"},
    {"mat_four_dimensions", print_mat, {1, 1, 1, 2}, {1, 2}, "(0,0): 1\n(0,0): 2\n"},
};

void PrintTo(const Printed& c, std::ostream* os) { *os << c.name; }

class Printer : public ::testing::TestWithParam<Printed> {};

TEST_P(Printer, WritesTheLinesAndReturnsItsArgumentAsFloats) {
  const Printed& c = GetParam();
  Module m("sampler");
  Array in = doubles(c.dims, c.values);
  Result r = m.call(1, c.id, {in.get()});
  expect_ok(r);
  EXPECT_EQ(r.out, c.lines);
  EXPECT_TRUE(mxIsDouble(r[0]));
  EXPECT_FALSE(mxIsComplex(r[0]));
  EXPECT_EQ(dims(r[0]), dims(in.get()));
  // The printed text cannot show the loss of precision, as 0.1 and its float both print as 0.1.
  // The returned values can, so they are compared exactly with the rounded input.
  EXPECT_EQ(reals(r[0]), floats_of(c.values));
}

INSTANTIATE_TEST_SUITE_P(Sampler, Printer, ::testing::ValuesIn(printed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sampler, PrintersConvertIntegerClasses) {
  Module m("sampler");
  // 200 does not fit a signed byte and becomes 200 - 256 = -56. It must show in the printed line
  // and in the returned array alike.
  Array in = numeric(mxUINT8_CLASS, {2, 1}, {7, 200});
  Result r = m.call(1, print_vec, {in.get()});
  expect_ok(r);
  EXPECT_EQ(r.out, "0 7\n1 -56\n");
  EXPECT_EQ(reals(r[0]), (std::vector<double>{7, -56}));
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{2, 1}));
}

TEST(Sampler, PrintCmatWritesTheCharactersColumnByColumn) {
  Module m("sampler");
  // The texts are in column-major order: "acbd" is ['ab'; 'cd'], so the second line printed is
  // (1,0) with c. In the 1 by 2 by 2 case the column index starts again at 0 for the second page.
  struct {
    std::vector<size_t> dims;
    std::string in, lines;
  } cases[] = {
      {{2, 2}, "acbd", "(0,0): a\n(1,0): c\n(0,1): b\n(1,1): d\n"},
      {{1, 2, 2}, "wxyz", "(0,0): w\n(0,1): x\n(0,0): y\n(0,1): z\n"},
  };
  for (const auto& c : cases) {
    Array in = chars(c.dims, c.in);
    Result r = m.call(1, print_cmat, {in.get()});
    expect_ok(r);
    EXPECT_EQ(r.out, c.lines);
    EXPECT_TRUE(mxIsChar(r[0]));
    EXPECT_EQ(dims(r[0]), c.dims);
    EXPECT_EQ(string_of(r[0]), c.in);
  }
}

// Shape test before class test, and the four-entry size lists: an argument of
// five dimensions gets the shape message whatever its class.
TEST(Sampler, PrintersRefuseOtherClassesAndFiveDimensions) {
  Module m("sampler");
  Array single = numeric(mxSINGLE_CLASS, {2, 2}, {1, 2, 3, 4});
  Array letters = chars({2, 2}, "abcd");
  Array logical = numeric(mxLOGICAL_CLASS, {1, 1}, {1});
  // Shape and class are those of an accepted argument, so the sparse storage alone has to be the
  // reason for the refusal.
  Array sparse_one = sparse(doubles({1, 1}, {1}));
  Array numbers = doubles({2, 2}, {1, 2, 3, 4});
  Array five_numbers = doubles({2, 2, 1, 1, 2});
  Array five_letters = chars({2, 2, 1, 1, 2}, "abcdefgh");
  // print_mat and print_cmat both call their argument mat, so the name cannot tell them apart; the
  // flag selects which classes count as wrong and which message follows.
  struct {
    Id id;
    const char* name;
    bool characters;
  } printers[] = {{print_num, "num", false}, {print_vec, "v", false},
                  {print_mat, "mat", false}, {print_cmat, "mat", true}};
  for (const auto& p : printers) {
    const std::string shape = std::string("Error in dimension of argument ") + p.name;
    expect_refused(m.call(1, p.id, {five_numbers.get()}), shape);
    expect_refused(m.call(1, p.id, {five_letters.get()}), shape);
    if (p.characters) {
      for (const mxArray* bad : {numbers.get(), single.get(), logical.get()})
        expect_refused(m.call(1, p.id, {bad}), std::string("Expecting string for argument ") + p.name);
    } else {
      for (const mxArray* bad : {single.get(), letters.get(), logical.get(), sparse_one.get()})
        expect_refused(m.call(1, p.id, {bad}),
                       std::string("Expecting numeric matrix for argument ") + p.name);
    }
  }
}

// Restores std::cout's buffer and format state when a test has changed them.
class CoutGuard {
 public:
  // Width and fill are not saved, so a test that changes those has to put them back itself. The
  // saved buffer is only borrowed.
  CoutGuard() : buffer_(std::cout.rdbuf()), flags_(std::cout.flags()), precision_(std::cout.precision()) {}
  ~CoutGuard() {
    std::cout.rdbuf(buffer_);
    std::cout.flags(flags_);
    std::cout.precision(precision_);
  }

 private:
  std::streambuf* buffer_;
  std::ios_base::fmtflags flags_;
  std::streamsize precision_;
};

// Keeps what is written and counts the flushes.
class CountingBuffer : public std::stringbuf {
 public:
  int syncs = 0;

 protected:
  // Flushing the stream, by std::endl or flush, ends in this virtual function, so each flush adds
  // one. The text stays in the string buffer either way.
  int sync() override {
    ++syncs;
    return std::stringbuf::sync();
  }
};

TEST(Sampler, PrintersWriteToStdCoutWithoutFlushing) {
  Module m("sampler");
  Array column = doubles({2, 1}, {1, 2});
  Array matrix = doubles({2, 2}, {1, 2, 3, 4});
  Array letters = chars({1, 2}, "ab");
  Array hi = text("hi");
  // Declared after the module and before the buffer. Destruction runs backwards, so std::cout has
  // its own buffer again before the module is unloaded.
  CoutGuard guard;
  CountingBuffer buffer;
  std::cout.rdbuf(&buffer);
  // The host flushes around every call; a call that prints nothing shows how often.
  m.call(1, get_some_global_var, {});
  // The count for a silent call is the allowance for the printers below. One that ended its lines
  // with std::endl would go over it, by two for the two lines of print_num.
  const int host_syncs = buffer.syncs;
  struct {
    Id id;
    const mxArray* arg;
    int nlhs;
    const char* lines;
  } cases[] = {
      {print_num, column.get(), 1, "1\n2\n"},
      {print_vec, column.get(), 1, "0 1\n1 2\n"},
      {print_mat, matrix.get(), 1, "(0,0): 1\n(1,0): 2\n(0,1): 3\n(1,1): 4\n"},
      {print_cmat, letters.get(), 1, "(0,0): a\n(0,1): b\n"},
      {print_str, hi.get(), 0, "hi\n"},
  };
  for (const auto& c : cases) {
    // Text and count are both cleared for each case; otherwise the lines and flushes of earlier
    // calls would be added to this one.
    buffer.str("");
    buffer.syncs = 0;
    Result r = m.call(c.nlhs, c.id, {c.arg});
    EXPECT_FALSE(r.error);
    EXPECT_EQ(buffer.str(), c.lines);
    EXPECT_EQ(buffer.syncs, host_syncs) << c.lines;
    EXPECT_EQ(r.out, "");  // nothing went around std::cout
  }
}

TEST(Sampler, PrintersUseTheDefaultFormatAndKeepTheHostsState) {
  Module m("sampler");
  // Eleven entries are needed to reach index 10, which would print as a in hex; the indices 0 to 9
  // look the same in both bases. The last value needs more than six digits, so the default format
  // rounds it to 1.23457e+06.
  std::vector<double> values(11, 0.1);
  values[10] = 1234567;
  Array column = doubles({11, 1}, values);
  CoutGuard guard;
  // Each setting would leave a mark if the printer used it: hex on the index, a plus sign and two
  // fixed decimals on the value, +0.10 in place of 0.1.
  std::cout << std::hex << std::fixed << std::showpos << std::setprecision(2);
  const auto flags = std::cout.flags();
  Result r = m.call(1, print_vec, {column.get()});
  // Has to come before the flags are overwritten below, or it would no longer test what the call
  // left behind.
  EXPECT_EQ(std::cout.flags(), flags);
  EXPECT_EQ(std::cout.precision(), 2);
  std::cout.flags(std::ios_base::dec | std::ios_base::skipws);
  expect_ok(r);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += std::to_string(i) + " 0.1\n";
  expected += "10 1.23457e+06\n";
  EXPECT_EQ(r.out, expected);
}

// ---- class abc ----------------------------------------------------------------

Array handle_to(void* address, double code) {
  Array h(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
  const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(address);
  // Copies the bit pattern of the address into the real part. Assigning the integer would convert
  // it to a number with other bits, and the module would then see another address. A null pointer
  // gives eight zero bytes.
  std::memcpy(mxGetPr(h.get()), &bits, sizeof bits);
  *mxGetPi(h.get()) = code;
  return h;
}

// Side by side in one array, as [h1 h2] in MATLAB.
Array row_of(std::vector<const mxArray*> handles) {
  Array row(mxCreateDoubleMatrix(1, handles.size(), mxCOMPLEX));
  for (size_t k = 0; k < handles.size(); ++k) {
    // The real parts carry address bits, so they are passed on unchanged and never computed with.
    mxGetPr(row.get())[k] = *mxGetPr(handles[k]);
    mxGetPi(row.get())[k] = *mxGetPi(handles[k]);
  }
  return row;
}

// Takes the array out of the Result so that it outlives the call. The array only names the object:
// the test has to end the object with abc_delete.
Array new_abc(const Module& m) {
  Result r = m.call(1, abc_new, {});
  expect_ok(r);
  return Array(r.outputs[0].release());
}

TEST(Sampler, AbcObjectsHoldTheirOwnJkl) {
  Module m("sampler");
  Array h = new_abc(m);
  EXPECT_TRUE(mxIsComplex(h.get()));
  EXPECT_EQ(dims(h.get()), (std::vector<size_t>{1, 1}));
  EXPECT_EQ(imags(h.get()), (std::vector<double>{abc_code}));
  EXPECT_EQ(values_of(m.call(1, abc_get_jkl, {h.get()})), (std::vector<double>{0}));

  Array value = scalar(2.5);
  Array alias = copy(h.get());  // copies of a handle name the same object
  expect_ok(m.call(0, abc_set_jkl, {alias.get(), value.get()}));
  Array x = doubles({1, 3}, {1, 2, 3});
  // One object against three values: the object is reused for each, giving 2.5 + 1, 2.5 + 2 and
  // 2.5 + 3 in the shape of x.
  Result plus = m.call(1, abc_jkl_plus, {h.get(), x.get()});
  expect_ok(plus);
  EXPECT_EQ(dims(plus[0]), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(reals(plus[0]), (std::vector<double>{3.5, 4.5, 5.5}));
  EXPECT_EQ(values_of(m.call(1, abc_get_jkl, {h.get()})), (std::vector<double>{2.5}));

  Array other = new_abc(m);
  Array tenth = scalar(0.1);
  expect_ok(m.call(0, abc_set_jkl, {other.get(), tenth.get()}));
  Array both = row_of({h.get(), other.get()});
  Result jkl = m.call(1, abc_get_jkl, {both.get()});
  expect_ok(jkl);
  EXPECT_EQ(dims(jkl[0]), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(reals(jkl[0]), (std::vector<double>{2.5, static_cast<float>(0.1)}));

  // Objects and x broadcast against each other; x is added as a float.
  Array one = scalar(1);
  // The sum is formed and rounded in float. 0.1f + 1.0f gives about 1.1000000238, while a sum in
  // double would give about 1.1000000015 and fail the exact comparison.
  EXPECT_EQ(values_of(m.call(1, abc_jkl_plus, {both.get(), one.get()})),
            (std::vector<double>{3.5, static_cast<float>(0.1f + 1.0f)}));
  Array pair = doubles({1, 2}, {10, 20});
  // Two objects and two values are paired by position: 2.5 + 10 and 0.1 + 20.
  EXPECT_EQ(values_of(m.call(1, abc_jkl_plus, {both.get(), pair.get()})),
            (std::vector<double>{12.5, static_cast<float>(0.1f + 20.0f)}));
  Array square = doubles({2, 2}, {0, 1, 2, 3});
  Result grid = m.call(1, abc_jkl_plus, {h.get(), square.get()});
  EXPECT_EQ(dims(grid[0]), (std::vector<size_t>{2, 2}));
  EXPECT_EQ(reals(grid[0]), (std::vector<double>{2.5, 3.5, 4.5, 5.5}));

  Array column = doubles({2, 1}, {1, 2});
  // Two objects in a row and two values in a column have equal counts but different shapes. They
  // are refused and not expanded to 2 by 2, as MATLAB's own plus would do.
  expect_refused(m.call(1, abc_jkl_plus, {both.get(), column.get()}),
                 "Error in dimension of argument x");
  Array single = numeric(mxSINGLE_CLASS, {1, 1}, {1});
  Array letter = text("a");
  for (const mxArray* bad : {single.get(), letter.get()})
    expect_refused(m.call(1, abc_jkl_plus, {h.get(), bad}),
                   "Expecting numeric matrix for argument x");
  expect_refused(m.call(0, abc_set_jkl, {h.get(), letter.get()}),
                 "Expecting numeric scalar for argument newval");
  expect_refused(m.call(0, abc_set_jkl, {h.get(), pair.get()}),
                 "Error in dimension of argument newval");
  // None of the refused setters above has touched the object.
  EXPECT_EQ(values_of(m.call(1, abc_get_jkl, {h.get()})), (std::vector<double>{2.5}));

  // Reading and adding accept a row of objects, but deleting and setting take exactly one. The
  // loop below then deletes both successfully, which shows that this refusal released neither.
  expect_refused(m.call(0, abc_delete, {both.get()}), "Error in dimension of argument THIS");
  expect_refused(m.call(0, abc_set_jkl, {both.get(), one.get()}),
                 "Error in dimension of argument THIS");
  for (const mxArray* handle : {h.get(), other.get()}) {
    Result r = m.call(0, abc_delete, {handle});
    expect_ok(r);
    EXPECT_EQ(r.out, "");  // abc announces nothing
  }
}

TEST(Sampler, DeletedAndForeignHandlesAreRefused) {
  Module m("sampler");
  Module meridian("meridian");
  Array h = new_abc(m);
  Array keep = new_abc(m);  // a live object in the same row as a dead one
  // Stops the test if the deletion fails, because the expectations for a stale handle mean nothing
  // while the object is alive.
  ASSERT_FALSE(m.call(0, abc_delete, {h.get()}).error);

  // An OmniLines handle from the other module.
  std::vector<Array> parameters;
  // Holds borrowed pointers, with parameters as the owner until the call is done. When that vector
  // grows it moves its owners and not the arrays, so pointers collected earlier stay valid.
  std::vector<const mxArray*> arguments;
  for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 400.0, 400.0, 320.0, 240.0}) {
    parameters.push_back(scalar(v));
    arguments.push_back(parameters.back().get());
  }
  Array new_id = scalar(meridian_ids::OmniLines_new);
  // This form of call passes the inputs as the gateway gets them, so the function id has to stand
  // in front of the nine parameters.
  arguments.insert(arguments.begin(), new_id.get());
  Result omni = meridian.call(1, arguments);
  ASSERT_FALSE(omni.error);

  // The address of a live object in a plain real array. Without the imaginary part it has no type
  // code, so it is refused as a wrong pointer type and not as a deleted object.
  Array real = scalar(*mxGetPr(keep.get()));
  Array null_abc = handle_to(nullptr, abc_code);
  Array mixed = row_of({keep.get(), h.get()});
  Array one = scalar(1);
  const std::string stale = "Invalid or deleted abc object for argument THIS";
  const std::string foreign = "Wrong pointer type, expecting abc * for argument THIS";
  // The messages are held by reference, so both strings must be declared before the table and
  // outlive it.
  struct {
    const mxArray* handle;
    const std::string& message;
  } cases[] = {
      {h.get(), stale}, {null_abc.get(), stale}, {omni[0], foreign}, {real.get(), foreign},
  };
  Array letter = text("a");  // THIS is tested first, whatever the other argument
  for (const auto& c : cases) {
    expect_refused(m.call(1, abc_get_jkl, {c.handle}), c.message);
    for (const mxArray* other : {one.get(), letter.get()}) {
      expect_refused(m.call(0, abc_set_jkl, {c.handle, other}), c.message);
      expect_refused(m.call(1, abc_jkl_plus, {c.handle, other}), c.message);
    }
  }
  expect_refused(m.call(0, abc_delete, {h.get()}), stale);
  expect_refused(m.call(0, abc_delete, {omni[0]}), foreign);
  expect_refused(m.call(0, abc_delete, {real.get()}), foreign);
  // One dead object is enough to refuse the whole row, with no partial result for the live one.
  expect_refused(m.call(1, abc_get_jkl, {mixed.get()}), stale);

  expect_ok(m.call(0, abc_delete, {null_abc.get()}));  // a null address releases nothing
  // The live object has been through the refused row and must still be there to delete.
  EXPECT_FALSE(m.call(0, abc_delete, {keep.get()}).error);
  // The OmniLines object is released by the module that made it, which also shows that the refused
  // abc_delete left it intact.
  Array omni_delete = scalar(meridian_ids::OmniLines_delete);
  EXPECT_FALSE(meridian.call(0, {omni_delete.get(), omni[0]}).error);
}

}  // namespace
