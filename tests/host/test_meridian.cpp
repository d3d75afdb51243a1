// Module meridian: OmniLines objects made one per element of the parameter
// arrays, their nine functions, messages and shapes, and the numbers checked
// against properties of the mirrored model and against dioptre's CataCamera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"

using namespace host;
using namespace fixtures;
using namespace meridian_ids;

namespace {

// The imaginary part of a handle, while the real part tells one object from another. Real part 0
// with this code makes the handle of a null address used further down.
constexpr double kOmniLinesCode = 481256;

// The values stand in the argument order of OmniLines_new, xi first and v0 last, since object()
// passes them on by position. The three sets differ in kind: distorted, free of distortion, and
// distorted with xi exactly 1.
const Params kDistorted = {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240};
const Params kFree = {0.8, 0, 0, 0, 0, 400, 410, 320, 240};
const Params kUnitXi = {1.0, -0.2, 0.05, 1e-3, -2e-3, 300, 310, 330, 250};

// Takes the numbers as text, so that the expected line also fixes how the module formats them, as
// in 1e-05. The "No distortion!!!" line is left out; cases with k1, k2, p1 and p2 all 0 append it
// themselves.
std::string parameter_line(const char* xi, const char* rest) {
  return std::string("xi = ") + xi + ", " + rest + "\n";
}

// A meridian module with the objects a test makes, all deleted at its end.
class Meridian : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so m can still be called. Each element is deleted by a
  // call of its own, since OmniLines_delete takes a single handle. The results are ignored: a
  // handle that the test has already deleted merely gets an error answer here.
  ~Meridian() override {
    for (const Array& h : objects_)
      for (size_t i = 0; i < mxGetNumberOfElements(h.get()); ++i) {
        Array one = element(h.get(), i);
        call(m, 0, OmniLines_delete, {one.get()});
      }
  }

  // OmniLines_new on nine arguments; the handles are deleted at the end.
  Result make(const std::vector<const mxArray*>& nine, int nlhs = 1) {
    Result r = call(m, nlhs, OmniLines_new, nine);
    // The Result owns its arrays and goes away with the caller, so a copy is kept for the
    // destructor. A failed call leaves nothing to record, but a call with nlhs 0 does make a
    // handle and is recorded too.
    if (!r.error && r[0]) objects_.push_back(copy(r[0]));
    return r;
  }
  // An object from nine single values. The array returned belongs to objects_, so callers must not
  // free it, and they copy it when they want a handle of their own.
  const mxArray* object(const Params& p) {
    std::vector<Array> a;
    for (double v : p) a.push_back(scalar(v));
    Result r = make({a[0].get(), a[1].get(), a[2].get(), a[3].get(), a[4].get(), a[5].get(),
                     a[6].get(), a[7].get(), a[8].get()});
    // An exception, because the ASSERT macros of gtest cannot be used in a function that returns a
    // value, and there is no handle to go on with.
    if (r.error) throw std::runtime_error("OmniLines_new failed");
    return objects_.back().get();
  }
  // Cuts handle i out of a handle array. Both parts must be carried over: the real part names the
  // object and the imaginary part its class.
  static Array element(const mxArray* handles, size_t i) {
    Array one(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
    *mxGetPr(one.get()) = mxGetPr(handles)[i];
    *mxGetPi(one.get()) = mxGetPi(handles)[i];
    return one;
  }

  // For calls that must succeed. Failures are reported without stopping the test, and the outputs
  // are moved out so that they outlive the Result. With nlhs 0 a function that has a result still
  // gives one output, which some tests read.
  std::vector<Array> run(int nlhs, double id, const std::vector<const mxArray*>& args) {
    Result r = call(m, nlhs, id, args);
    EXPECT_EQ(r.error, std::nullopt) << "function " << id;
    EXPECT_EQ(r.arrays_left, 0);
    return std::move(r.outputs);
  }

  // Declared before objects_, so it is destroyed after it: the kept arrays are freed while the
  // module still exists.
  Module m{"meridian"};

 private:
  // Handle arrays as make() received them, so one entry can stand for several objects, or for none
  // when the array is empty.
  std::vector<Array> objects_;
};

// ---- OmniLines_new and OmniLines_delete ------------------------------------

TEST_F(Meridian, NewMakesOneObjectFromNineSingleValues) {
  for (int nlhs : {1, 0}) {  // the handle is made either way (ans)
    Array a[9] = {scalar(0.8), scalar(0), scalar(0), scalar(0), scalar(0),
                  scalar(400), scalar(400), scalar(320), scalar(240)};
    Result r = make({a[0].get(), a[1].get(), a[2].get(), a[3].get(), a[4].get(), a[5].get(),
                     a[6].get(), a[7].get(), a[8].get()},
                    nlhs);
    ASSERT_EQ(r.error, std::nullopt);
    // The second line appears because all four distortion coefficients are 0.
    EXPECT_EQ(r.out, "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, "
                     "u0 = 320, v0 = 240\nNo distortion!!!\n");
    EXPECT_EQ(r.err + r.window, "");
    EXPECT_EQ(r.arrays_left, 0);
    ASSERT_TRUE(r[0]);
    EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(imags(r[0]), std::vector<double>{kOmniLinesCode});
  }
}

// One call of OmniLines_new with the shape and the printed text it must give.
struct NewCase {
  // Becomes part of the test's name, so gtest allows just letters, digits and underscores here.
  const char* name;
  // The nine arguments: each a single value or an array of its own sizes.
  std::vector<std::pair<std::vector<size_t>, std::vector<double>>> args;
  // The shape shared by the arguments that are not single values; the handle array takes it over.
  std::vector<size_t> result;
  // The texts are joined without a separator, so each brings its own newlines and may hold the "No
  // distortion!!!" line as well.
  std::vector<std::string> lines;  // in element order
};

// Found by gtest when it reports a parameter; without it the report would show the raw bytes of
// the struct.
void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }

// A 1 x 1 argument, whose value serves for all elements of the result.
std::pair<std::vector<size_t>, std::vector<double>> one(double v) { return {{1, 1}, {v}}; }

// Arrays are paired by element index, in column order: in the 2 x 2 case the second object takes
// xi = 0.2 and u0 = 310, both from row 2, column 1. A p2 of 1e-5 already counts as distortion, so
// the column case expects no "No distortion!!!" line. The 0 x 0 case makes no object, prints
// nothing and still returns a 0 x 0 array.
const NewCase new_cases[] = {
    {"row_of_xi",
     {{{1, 3}, {0.7, 0.8, 0.9}}, one(-0.1), one(0), one(0), one(0), one(400), one(400), one(320),
      one(240)},
     {1, 3},
     {parameter_line("0.7", "k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240"),
      parameter_line("0.8", "k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240"),
      parameter_line("0.9", "k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240")}},
    {"matrix_of_xi_and_u0",
     {{{2, 2}, {0.1, 0.2, 0.3, 0.4}}, one(0), one(0), one(0), one(0), one(400), one(400),
      {{2, 2}, {300, 310, 320, 330}}, one(240)},
     {2, 2},
     {parameter_line("0.1", "k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 300, v0 = 240") +
          "No distortion!!!\n",
      parameter_line("0.2", "k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 310, v0 = 240") +
          "No distortion!!!\n",
      parameter_line("0.3", "k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240") +
          "No distortion!!!\n",
      parameter_line("0.4", "k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 330, v0 = 240") +
          "No distortion!!!\n"}},
    {"column_of_p2",
     {one(1), one(0), one(0), one(0), {{2, 1}, {1e-5, -2e6}}, one(400), one(400), one(320),
      one(240)},
     {2, 1},
     {parameter_line("1", "k1 = 0, k2 = 0, p1 = 0, p2 = 1e-05, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240"),
      parameter_line("1", "k1 = 0, k2 = 0, p1 = 0, p2 = -2e+06, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240")}},
    {"empty", {{{0, 0}, {}}, one(0), one(0), one(0), one(0), one(400), one(400), one(320), one(240)},
     {0, 0},
     {}},
};

// WithParamInterface rather than TestWithParam, because Meridian already derives from
// testing::Test and a second such base would be ambiguous.
class MeridianNew : public Meridian, public ::testing::WithParamInterface<NewCase> {};

TEST_P(MeridianNew, MakesOneObjectPerElementInElementOrder) {
  const NewCase& c = GetParam();
  std::vector<Array> args;
  for (const auto& [sizes, values] : c.args) args.push_back(doubles(sizes, values));
  std::vector<const mxArray*> nine;
  for (const Array& a : args) nine.push_back(a.get());
  Result r = make(nine);
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.arrays_left, 0);
  ASSERT_TRUE(r[0]);
  EXPECT_EQ(dims(r[0]), c.result);
  std::string lines;
  for (const std::string& l : c.lines) lines += l;
  // The whole output is compared as one string, so a line that is extra, lacking or out of order
  // fails the test.
  EXPECT_EQ(r.out, lines);
  EXPECT_EQ(r.err + r.window, "");

  const size_t n = mxGetNumberOfElements(r[0]);
  for (double code : imags(r[0])) EXPECT_EQ(code, kOmniLinesCode);
  // Element i is an object of its own, built from the values at i: it lifts
  // a pixel like an object made from those nine single values.
  Array u = scalar(100), v = scalar(400);
  for (size_t i = 0; i < n; ++i) {
    Params p;
    // A single value is read at index 0 for each object, an array at index i. For column_of_p2 and
    // i = 1 this gives p[4] = -2e6, while p[0] stays 1.
    for (int k = 0; k < 9; ++k) p[k] = c.args[k].second[c.args[k].second.size() == 1 ? 0 : i];
    const mxArray* single = object(p);
    Array hi = element(r[0], i);
    std::vector<Array> a = run(3, OmniLines_lift_sphere, {hi.get(), u.get(), v.get()});
    std::vector<Array> b = run(3, OmniLines_lift_sphere, {single, u.get(), v.get()});
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_bits(reals(a[k].get())[0], reals(b[k].get())[0]));
    // All the objects are alive at this point, so no two of them can share a real part.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(reals(r[0])[i], reals(r[0])[j]) << "distinct objects";
  }
}

INSTANTIATE_TEST_SUITE_P(Arrays, MeridianNew, ::testing::ValuesIn(new_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Meridian, NewTestsEveryArgumentBeforeMakingAnyObject) {
  Array xi = doubles({1, 3}, {0.7, 0.8, 0.9});
  // As many elements as xi, but a column instead of a row: an equal count is not enough, the
  // shapes must agree.
  Array k1 = doubles({3, 1}, {0.1, 0.2, 0.3});
  Array zero = scalar(0), g = scalar(400), u0 = scalar(320), v0 = scalar(240);
  Array letters = text("abc");
  Result shape = make({xi.get(), k1.get(), zero.get(), zero.get(), zero.get(), g.get(), g.get(),
                       u0.get(), v0.get()});
  EXPECT_EQ(shape.error, "Error in dimension of argument k1");
  expect_nothing_left(shape);
  // xi alone would ask for three objects, and the error sits in the ninth argument, so eight good
  // arguments have been passed over before it is found. The letters match xi in shape, which
  // leaves their class as the only thing to refuse.
  Result last = make({xi.get(), zero.get(), zero.get(), zero.get(), zero.get(), g.get(), g.get(),
                      u0.get(), letters.get()});
  EXPECT_EQ(last.error, "Expecting numeric matrix for argument v0");
  expect_nothing_left(last);
}

// The printed line shows the values as the object received them. The uint8 value 200 is above 127,
// so it arrives as 200 - 256 = -56.
TEST_F(Meridian, NewConvertsIntegerArguments) {
  std::vector<Array> a;
  for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 400.0, 400.0, 320.0, 240.0})
    a.push_back(numeric(mxINT32_CLASS, {1, 1}, {v}));
  a[8] = numeric(mxUINT8_CLASS, {1, 1}, {200});  // read as signed: -56
  Result r = make({a[0].get(), a[1].get(), a[2].get(), a[3].get(), a[4].get(), a[5].get(),
                   a[6].get(), a[7].get(), a[8].get()});
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.out, "xi = 1, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, "
                   "v0 = -56\nNo distortion!!!\n");
}

TEST_F(Meridian, DeleteDestroysTheObjectOnce) {
  const mxArray* h = object(kDistorted);
  // The fixture keeps the original and tries to delete it again at the end, which is answered with
  // the error tested below and ignored.
  Array handle = copy(h);
  Result d = call(m, 0, OmniLines_delete, {handle.get()});
  EXPECT_EQ(d.error, std::nullopt);
  EXPECT_EQ(d.out, "Destroying class OmniLines!\n");
  EXPECT_EQ(d.err + d.window, "");
  EXPECT_EQ(d[0], nullptr);
  EXPECT_EQ(d.arrays_left, 0);
  // A deleted handle must be refused by an ordinary function as well as by a second delete. The
  // two take different numbers of arguments and outputs, hence the separate calls.
  for (int id : {OmniLines_delete, OmniLines_stepNormalisedPlane}) {
    Array one = scalar(1);
    Result again = id == OmniLines_delete ? call(m, 0, id, {handle.get()})
                                          : call(m, 1, id, {handle.get(), one.get()});
    EXPECT_EQ(again.error, "Invalid or deleted OmniLines object for argument THIS");
    expect_nothing_left(again);
  }
}

TEST_F(Meridian, DeleteOfANullAddressDoesNothing) {
  // Carries the right class code with address 0. Unlike the handle of a deleted object, it is
  // accepted without an error.
  Array null = complex_scalar(0, kOmniLinesCode);
  Result r = call(m, 0, OmniLines_delete, {null.get()});
  EXPECT_EQ(r.error, std::nullopt);
  expect_nothing_left(r);
}

// ---- argument tests --------------------------------------------------------

const Signature signatures[] = {
    {"OmniLines_delete", OmniLines_delete, 0, Form::single, {"THIS"}},
    {"OmniLines_distortion", OmniLines_distortion, 0, Form::single,
     {"THIS", "mx_u", "my_u", "mx_d", "my_d"}},
    {"OmniLines_lift_projective", OmniLines_lift_projective, 0, Form::single,
     {"THIS", "u", "v", "X", "Y", "Z"}},
    {"OmniLines_lift_sphere", OmniLines_lift_sphere, 3, Form::vectorised, {"THIS", "u", "v"}},
    {"OmniLines_new", OmniLines_new, 1, Form::vectorised,
     {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"}},
    {"OmniLines_reprojectionDist", OmniLines_reprojectionDist, 1, Form::vectorised,
     {"THIS", "x1", "y1", "z1", "x2", "y2", "z2"}},
    {"OmniLines_space2plane", OmniLines_space2plane, 2, Form::vectorised, {"THIS", "x", "y", "z"}},
    {"OmniLines_stepNormalisedPlane", OmniLines_stepNormalisedPlane, 1, Form::vectorised,
     {"THIS", "step_pix"}},
    {"OmniLines_undist2plane", OmniLines_undist2plane, 2, Form::vectorised, {"THIS", "mx_u", "my_u"}},
};

// Runs the same sequence of bad arguments through each signature listed above, so a new function
// is covered by adding its row there.
class MeridianMessages : public Meridian, public ::testing::WithParamInterface<Signature> {};

TEST_P(MeridianMessages, TestsEachArgumentInOrderShapeBeforeClass) {
  const mxArray* live = object(kDistorted);
  Array gone = copy(object(kFree));
  // The object is gone, but its handle still has the right form, so only a check for live objects
  // can refuse it.
  call(m, 0, OmniLines_delete, {gone.get()});
  Array null = complex_scalar(0, kOmniLinesCode);

  // A live CataCamera of dioptre.
  TempDir dir;
  // Supplies a handle that is live and well formed but of another class. CataCamera takes its
  // parameters from a file, hence the temporary folder.
  Module dioptre("dioptre");
  Array file = text(dir.write("c.dat", little_endian(calibration_values(kDistorted))));
  Result cata = call(dioptre, 1, dioptre_ids::CataCamera_new, {file.get()});
  ASSERT_EQ(cata.error, std::nullopt);

  check_message_order(m, GetParam(), {"OmniLines", live, cata[0], gone.get(), null.get()});
  // The fixture deletes OmniLines objects only, so this camera must be deleted here, while its
  // module is still loaded.
  call(dioptre, 0, dioptre_ids::CataCamera_delete, {cata[0]});
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, MeridianMessages, ::testing::ValuesIn(signatures),
                         [](const auto& info) { return std::string(info.param.name); });

// Both functions take what look like result arguments, such as mx_d or X, as ordinary inputs and
// return nothing. The int16 value shows that integer classes are accepted in those places too.
TEST_F(Meridian, OutputlessFunctionsSucceedAndPrintNothing) {
  const mxArray* h = object(kDistorted);
  Array a = scalar(100), b = scalar(200), zero = scalar(0);
  Array i16 = numeric(mxINT16_CLASS, {1, 1}, {-7});
  Result distortion = call(m, 0, OmniLines_distortion, {h, a.get(), b.get(), zero.get(), i16.get()});
  Result lift =
      call(m, 0, OmniLines_lift_projective, {h, a.get(), b.get(), zero.get(), zero.get(), i16.get()});
  for (const Result* r : {&distortion, &lift}) {
    EXPECT_EQ(r->error, std::nullopt);
    expect_nothing_left(*r);
  }
}

TEST_F(Meridian, TruncatesTheFunctionID) {
  const mxArray* h = object(kDistorted);
  Array step = scalar(1);
  // The fraction 0.9 is dropped, so the same function is called; rounding would select the next
  // ID. The result is 1 over the mean of 400 and 410, that is 1/405 = 2/810.
  std::vector<Array> out = run(1, OmniLines_stepNormalisedPlane + 0.9, {h, step.get()});
  EXPECT_EQ(reals(out[0].get()), std::vector<double>{2.0 / 810});
}

// ---- the numbers -----------------------------------------------------------

TEST_F(Meridian, LiftSphereOverHandleArraysUsesEachObject) {
  const mxArray* h[3] = {object(kDistorted), object(kFree), object(kUnitXi)};
  // Three handles against a single pixel: here THIS gives the shape and u and v are reused. The
  // three parameter sets differ, so a mixed-up object would show in the numbers.
  Array handles = gather({1, 3}, {h[0], h[1], h[2]});
  Array u = scalar(150), v = scalar(90);
  std::vector<Array> all = run(3, OmniLines_lift_sphere, {handles.get(), u.get(), v.get()});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(dims(all[k].get()), (std::vector<size_t>{1, 3}));
  for (size_t i = 0; i < 3; ++i) {
    std::vector<Array> one = run(3, OmniLines_lift_sphere, {h[i], u.get(), v.get()});
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(same_bits(reals(all[k].get())[i], reals(one[k].get())[0])) << i;
  }
}

TEST_F(Meridian, MirrorsCataCameraExactly) {
  TempDir dir;
  Module dioptre("dioptre");
  // An 11 x 11 grid of 121 pixels, edges included. It contains (320, 240), the principal point of
  // two of the three cameras.
  std::vector<double> us, vs;
  for (double u = 0; u <= 640; u += 64)
    for (double v = 0; v <= 480; v += 48) us.push_back(u), vs.push_back(v);
  Array u = doubles({1, us.size()}, us), v = doubles({1, vs.size()}, vs);
  Array mx = doubles({1, 3}, {0.0, 0.4, -0.7}), my = doubles({1, 3}, {0.0, -0.3, 0.25});
  Array x = doubles({1, 3}, {0.3, -1.5, 0.1}), y = doubles({1, 3}, {-0.2, 0.7, 0.9}),
        z = doubles({1, 3}, {1.0, 0.4, -0.3});
  // The points x, y, z with each sign turned, written out for the CataCamera side of the
  // comparison.
  Array nx = doubles({1, 3}, {-0.3, 1.5, -0.1}), ny = doubles({1, 3}, {0.2, -0.7, -0.9}),
        nz = doubles({1, 3}, {-1.0, -0.4, 0.3});
  int made = 0;
  for (const Params& p : {kDistorted, kFree, kUnitXi}) {
    const mxArray* omni = object(p);
    // The counter gives each camera a file of its own: c0, c1 and c2.
    Array file = text(dir.write("c" + std::to_string(made++), little_endian(calibration_values(p))));
    Result cata = call(dioptre, 1, dioptre_ids::CataCamera_new, {file.get()});
    ASSERT_EQ(cata.error, std::nullopt);

    // lift_sphere: the exact negation.
    std::vector<Array> a = run(3, OmniLines_lift_sphere, {omni, u.get(), v.get()});
    Result b = call(dioptre, 3, dioptre_ids::CataCamera_lift_sphere, {cata[0], u.get(), v.get()});
    for (int k = 0; k < 3; ++k)
      for (size_t i = 0; i < us.size(); ++i)
        EXPECT_TRUE(same_bits(reals(a[k].get())[i], -reals(b[k])[i])) << k << " " << i;

    // undist2plane: the same values.
    std::vector<Array> c = run(2, OmniLines_undist2plane, {omni, mx.get(), my.get()});
    Result d = call(dioptre, 2, dioptre_ids::CataCamera_undist2plane, {cata[0], mx.get(), my.get()});
    for (int k = 0; k < 2; ++k) EXPECT_EQ(reals(c[k].get()), reals(d[k]));

    // space2plane of P is CataCamera's of -P.
    std::vector<Array> e = run(2, OmniLines_space2plane, {omni, x.get(), y.get(), z.get()});
    // Eight outputs are requested, but only the first two, the pixel coordinates, have a
    // counterpart in OmniLines.
    Result f =
        call(dioptre, 8, dioptre_ids::CataCamera_space2plane, {cata[0], nx.get(), ny.get(), nz.get()});
    for (int k = 0; k < 2; ++k)
      for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(reals(e[k].get())[i], reals(f[k])[i], 1e-9);
    call(dioptre, 0, dioptre_ids::CataCamera_delete, {cata[0]});
  }
}

TEST_F(Meridian, SpaceToPlaneTakesSpherePointsBackToTheirPixels) {
  // Without distortion, lifting and projecting undo each other up to rounding, which is what the
  // 1e-9 pixel tolerance allows for. The grid has 17 x 13 = 221 pixels.
  const mxArray* h = object(kFree);
  std::vector<double> us, vs;
  for (double u = 0; u <= 640; u += 40)
    for (double v = 0; v <= 480; v += 40) us.push_back(u), vs.push_back(v);
  Array u = doubles({1, us.size()}, us), v = doubles({1, vs.size()}, vs);
  std::vector<Array> s = run(3, OmniLines_lift_sphere, {h, u.get(), v.get()});
  std::vector<Array> back = run(2, OmniLines_space2plane, {h, s[0].get(), s[1].get(), s[2].get()});
  for (size_t i = 0; i < us.size(); ++i) {
    EXPECT_NEAR(reals(back[0].get())[i], us[i], 1e-9);
    EXPECT_NEAR(reals(back[1].get())[i], vs[i], 1e-9);
  }
  // The principal point lifts to the far pole of the mirrored sphere.
  Array u0 = scalar(320), v0 = scalar(240);
  std::vector<Array> pole = run(3, OmniLines_lift_sphere, {h, u0.get(), v0.get()});
  EXPECT_EQ(reals(pole[2].get())[0], -1.0);
}

TEST_F(Meridian, ReprojectionDistIsTheDistanceOfTheProjections) {
  const mxArray* h = object(kDistorted);
  // The points have negative z because the mirrored model looks that way: its principal point
  // lifts to z = -1. The first pair is (0.3, -0.2, -1) and its double (0.6, -0.4, -2), on one ray
  // through the origin, so both fall on the same pixel.
  Array x1 = doubles({3, 1}, {0.3, -1.5, 0.2}), y1 = doubles({3, 1}, {-0.2, 0.7, 0.1}),
        z1 = doubles({3, 1}, {-1.0, -0.4, -2.0});
  Array x2 = doubles({3, 1}, {0.6, -1.4, 0.1}), y2 = doubles({3, 1}, {-0.4, 0.6, 0.2}),
        z2 = doubles({3, 1}, {-2.0, -0.5, -2.0});
  std::vector<Array> d =
      run(1, OmniLines_reprojectionDist, {h, x1.get(), y1.get(), z1.get(), x2.get(), y2.get(), z2.get()});
  std::vector<Array> a = run(2, OmniLines_space2plane, {h, x1.get(), y1.get(), z1.get()});
  std::vector<Array> b = run(2, OmniLines_space2plane, {h, x2.get(), y2.get(), z2.get()});
  ASSERT_EQ(dims(d[0].get()), (std::vector<size_t>{3, 1}));
  for (size_t i = 0; i < 3; ++i) {
    const double du = reals(a[0].get())[i] - reals(b[0].get())[i];
    const double dv = reals(a[1].get())[i] - reals(b[1].get())[i];
    EXPECT_NEAR(reals(d[0].get())[i], std::hypot(du, dv), 1e-9) << i;
  }
  EXPECT_NEAR(reals(d[0].get())[0], 0.0, 1e-9);  // P and 2 P
  // Equal inputs go through equal arithmetic, so the distance is exactly 0 and needs no tolerance.
  std::vector<Array> self =
      run(0, OmniLines_reprojectionDist, {h, x1.get(), y1.get(), z1.get(), x1.get(), y1.get(), z1.get()});
  for (double dist : reals(self[0].get())) EXPECT_EQ(dist, 0.0);
}

TEST_F(Meridian, StepNormalisedPlaneDividesByTheMeanFocalLength) {
  // Equal focal lengths make the mean 500, so one pixel is 1/500 = 0.002 on the normalised plane.
  const mxArray* h = object({0.8, -0.3, 0.12, 0.002, -0.0013, 500, 500, 320, 240});
  Array one = scalar(1);
  EXPECT_EQ(reals(run(1, OmniLines_stepNormalisedPlane, {h, one.get()})[0].get()),
            std::vector<double>{0.002});
  // The sign of the step is lost: -2 gives 2/500 = 0.004. The result keeps the shape of the steps.
  Array steps = doubles({1, 3}, {1, -2, 3});
  std::vector<Array> s = run(0, OmniLines_stepNormalisedPlane, {h, steps.get()});
  EXPECT_EQ(dims(s[0].get()), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(reals(s[0].get()), (std::vector<double>{0.002, 0.004, 0.006}));
}

}  // namespace
