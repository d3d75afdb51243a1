// Module dioptre: CataCamera from calibration files, its nine functions,
// their shapes, conversions and messages, and the numbers they give checked
// against properties of the model (round trips, finite differences).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"

using namespace host;
using namespace fixtures;
using namespace dioptre_ids;

namespace {

// Exercises the dioptre module by function ID. Cameras are made from calibration files written to
// a temporary directory, their handles go into the other functions, and the outputs are compared
// with expected text, shapes, bits or properties of the camera model. The Dioptre fixture holds
// the module, the directory and the handles made by camera(), which its destructor deletes through
// the module. A handle from make() is left to the test to delete. run() is for calls expected to
// succeed; tests that expect a refusal use call directly. The parameterised suites add their
// tables to this fixture.
constexpr double kCataCameraCode = 249056;

// The order is that of the printed line below: xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0. Tests
// index these entries by position, so the order must not change.
const Params kDistorted = {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240};
// The same camera with k1, k2, p1 and p2 at zero; xi stays at 0.8, so it is free of distortion but
// still no pinhole camera.
const Params kFree = {0.8, 0, 0, 0, 0, 400, 410, 320, 240};

// Compared as a whole with the captured standard output, so spacing, number format and the final
// newline all count.
const char kDistortedLine[] =
    "xi = 0.8, k1 = -0.3, k2 = 0.12, p1 = 0.002, p2 = -0.0013, gamma1 = 400, gamma2 = 410, "
    "u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)\n";
const char kFreeLine[] =
    "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 410, u0 = 320, v0 = 240, "
    "roi_min = (0,0), roi_max = (640,480)\n";
const char kK5Warning[] =
    "WARNING : we do not currently take into account the 'k5' parameter in this C++ class.\n"
    "Assuming 'k5=0'.\n";
const char kAlphaWarning[] =
    "WARNING : we do not currently take into account the 'alpha_c' (skew : 's') parameter in "
    "this C++ class.\n"
    "Assuming 'alpha_c=0'.\n";

// A dioptre module with the cameras a test makes, all deleted at its end.
class Dioptre : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members are destroyed, so the module is still loaded
  // and the handle arrays still exist when the cameras are deleted.
  ~Dioptre() override {
    for (const Array& h : cameras_) call(m, 0, CataCamera_delete, {h.get()});
  }

  // CataCamera_new on a calibration file written from these values.
  Result make(const std::vector<double>& values) {
    // The counter gives every calibration file of a test its own name, and the values are written
    // in little-endian order whatever the host's own byte order is.
    const std::string file = dir.write("c" + std::to_string(files_++) + ".dat", little_endian(values));
    Array name = text(file);
    return call(m, 1, CataCamera_new, {name.get()});
  }
  // The returned pointer stays valid when cameras_ grows, since moving an Array leaves the mxArray
  // itself where it is. Failure throws because the ASSERT macros cannot be used in a function that
  // returns a value.
  const mxArray* camera(const Params& p) {
    Result r = make(calibration_values(p));
    if (r.error || !r[0]) throw std::runtime_error("CataCamera_new failed");
    cameras_.push_back(std::move(r.outputs[0]));
    return cameras_.back().get();
  }

  // Runs a call that must succeed and returns its outputs.
  std::vector<Array> run(int nlhs, double id, const std::vector<const mxArray*>& args) {
    Result r = call(m, nlhs, id, args);
    EXPECT_EQ(r.error, std::nullopt) << "function " << id;
    EXPECT_EQ(r.arrays_left, 0);
    // The explicit move is required: a member of a local object is not moved implicitly on return,
    // and a vector of Arrays cannot be copied.
    return std::move(r.outputs);
  }

  Module m{"dioptre"};
  TempDir dir;

 private:
  std::vector<Array> cameras_;
  int files_ = 0;
};

// ---- CataCamera_new and CataCamera_delete ---------------------------------

struct FileCase {
  const char* name;
  Params p;
  // Written into the calibration file beside p. The camera does not use them: a value other than
  // zero brings a warning, and getV reports 0 in their places.
  double k5, alpha_c;
  std::string out, window;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Negative zero counts as zero: k1 = -0.0 still prints "No distortion!!!", although the value
// itself shows as -0, and -0.0 in k5 and alpha_c raises no warning. NaN is unequal to zero, so the
// last case expects both warnings, k5 first. The warnings go to the command window, the camera
// line to standard output.
const FileCase file_cases[] = {
    {"distorted", kDistorted, 0, 0, kDistortedLine, ""},
    {"free", kFree, 0, 0, std::string("No distortion!!!\n") + kFreeLine, ""},
    {"k1_negative_zero", {0.8, -0.0, 0, 0, 0, 400, 410, 320, 240}, -0.0, -0.0,
     std::string("No distortion!!!\n") +
         "xi = 0.8, k1 = -0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 410, u0 = 320, "
         "v0 = 240, roi_min = (0,0), roi_max = (640,480)\n",
     ""},
    {"k5", kDistorted, 0.25, 0, kDistortedLine, kK5Warning},
    {"alpha_c", kDistorted, 0, 1e-3, kDistortedLine, kAlphaWarning},
    {"both_nan", kFree, std::nan(""), std::nan(""), std::string("No distortion!!!\n") + kFreeLine,
     std::string(kK5Warning) + kAlphaWarning},
};

// Dioptre already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DioptreFile : public Dioptre, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DioptreFile, NewPrintsTheCameraAndDeleteDestroysIt) {
  const FileCase& c = GetParam();
  // make() instead of camera(), because this test deletes the object itself and the fixture's
  // destructor must not try it again.
  Result r = make(calibration_values(c.p, c.k5, c.alpha_c));
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.window, c.window);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.arrays_left, 0);
  ASSERT_TRUE(r[0]);
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, 1}));
  // A handle is one complex number. Its imaginary part carries the class code, which is the same
  // for every CataCamera; the real part carries the address and differs between runs, so it is not
  // compared.
  EXPECT_EQ(imags(r[0]), std::vector<double>{kCataCameraCode});

  // The parameter vector: the file's values, zeros in place of k5 and alpha_c.
  std::vector<Array> v = run(1, CataCamera_getV, {r[0]});
  const Params& p = c.p;
  // The two zeros shift the rest along: gamma1, entry 5 of the parameters, lands at index 7, and
  // v0 at index 10.
  const double expected[11] = {p[0], p[1], p[2], p[3], p[4], 0.0, 0.0, p[5], p[6], p[7], p[8]};
  ASSERT_EQ(dims(v[0].get()), (std::vector<size_t>{1, 11}));
  // Compared by bits, so a k1 of -0.0 must keep its sign, while k5 and alpha_c must read as +0.0
  // even where the file holds -0.0 or NaN.
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(same_bits(reals(v[0].get())[i], expected[i])) << i;

  Result d = call(m, 0, CataCamera_delete, {r[0]});
  EXPECT_EQ(d.error, std::nullopt);
  EXPECT_EQ(d.out, "Destroying class CataCamera!\n");
  EXPECT_EQ(d.err + d.window, "");
  // operator[] goes through at(), so this also requires that an output slot exists when none was
  // requested; the call must leave it null.
  EXPECT_EQ(d[0], nullptr);
  EXPECT_EQ(d.arrays_left, 0);

  // The object is gone: its handle is refused, by delete too.
  for (int id : {0, 2}) {
    // The number of outputs suits each function, none for ID 0 and one for ID 2, so the handle is
    // what gets refused and not the output count.
    Result again = call(m, id == 0 ? 0 : 1, id, {r[0]});
    EXPECT_EQ(again.error, "Invalid or deleted CataCamera object for argument THIS");
    expect_nothing_left(again);
  }
}

INSTANTIATE_TEST_SUITE_P(Calibration, DioptreFile, ::testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dioptre, NewRefusesAFileThatCannotBeOpened) {
  const std::string missing = dir.path("missing.dat");
  Array name = text(missing);
  Result r = call(m, 1, CataCamera_new, {name.get()});
  EXPECT_EQ(r.error, "Cannot open file '" + missing + "'.");
  // The same text is expected twice, once as the raised message and once on standard error with a
  // newline added.
  EXPECT_EQ(r.err, "Cannot open file '" + missing + "'.\n");
  EXPECT_EQ(r.out + r.window, "");  // no object was built, none destroyed
  EXPECT_EQ(r[0], nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

TEST_F(Dioptre, NewRefusesAFileShorterThan120Bytes) {
  const std::string full = little_endian(calibration_values(kDistorted));
  // The sizes are an empty file, a file of one double, and one byte short of the 15 doubles, 15 x
  // 8 = 120 bytes, that a camera needs.
  for (size_t size : {0, 8, 119}) {
    const std::string file = dir.write("short" + std::to_string(size), full.substr(0, size));
    Array name = text(file);
    Result r = call(m, 1, CataCamera_new, {name.get()});
    EXPECT_EQ(r.error, "Calibration file '" + file + "' is shorter than 120 bytes");
    expect_nothing_left(r);
  }
}

TEST_F(Dioptre, NewReadsOnlyTheFirst120Bytes) {
  const std::string file =
      dir.write("long.dat", little_endian(calibration_values(kDistorted)) + std::string(80, '\x7f'));
  Array name = text(file);
  Result r = call(m, 1, CataCamera_new, {name.get()});
  ASSERT_EQ(r.error, std::nullopt);
  // The 80 extra bytes must change nothing: the printed line is the one the same values give
  // without them.
  EXPECT_EQ(r.out, kDistortedLine);
  // This handle was never put in cameras_, so the test has to delete it itself.
  call(m, 0, CataCamera_delete, {r[0]});
}

TEST_F(Dioptre, NewTakesTheFirstColumnCountCharactersOfATallName) {
  // A 2 x n character array: the name is its first n characters, column-major.
  const std::string file = dir.write("tall.dat", little_endian(calibration_values(kFree)));
  // The array holds 2n characters, the path followed by n times 'x'. Read down the columns, the
  // first n are the path; reading along the first row would pick every second character instead.
  Array name = chars({2, file.size()}, file + std::string(file.size(), 'x'));
  Result r = call(m, 1, CataCamera_new, {name.get()});
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.out, std::string("No distortion!!!\n") + kFreeLine);
  call(m, 0, CataCamera_delete, {r[0]});
}

TEST_F(Dioptre, NewRefusesWhatIsNoText) {
  Array number = scalar(42);
  Array cells = cell(1, 1);
  for (const mxArray* a : {number.get(), cells.get()}) {
    Result r = call(m, 1, CataCamera_new, {a});
    EXPECT_EQ(r.error, "Expecting string for argument fileName");
    expect_nothing_left(r);
  }
}

TEST_F(Dioptre, DeleteOfANullAddressDoesNothing) {
  // The class code is right and only the address is zero. That is no error for delete, unlike the
  // handle of an object already deleted, which is refused.
  Array null = complex_scalar(0, kCataCameraCode);
  Result r = call(m, 0, CataCamera_delete, {null.get()});
  EXPECT_EQ(r.error, std::nullopt);
  expect_nothing_left(r);
}

// ---- argument tests --------------------------------------------------------

const Signature signatures[] = {
    {"CataCamera_delete", CataCamera_delete, 0, Form::single, {"THIS"}},
    {"CataCamera_distortion", CataCamera_distortion, 0, Form::single,
     {"THIS", "mx_u", "my_u", "mx_d", "my_d"}},
    {"CataCamera_getV", CataCamera_getV, 1, Form::vectorised, {"THIS"}},
    {"CataCamera_lift_projective", CataCamera_lift_projective, 3, Form::vectorised, {"THIS", "u", "v"}},
    {"CataCamera_lift_sphere", CataCamera_lift_sphere, 3, Form::vectorised, {"THIS", "u", "v"}},
    {"CataCamera_reprojectionDist", CataCamera_reprojectionDist, 1, Form::vectorised,
     {"THIS", "x1", "y1", "z1", "x2", "y2", "z2"}},
    {"CataCamera_space2plane", CataCamera_space2plane, 8, Form::vectorised, {"THIS", "x", "y", "z"}},
    {"CataCamera_undist2plane", CataCamera_undist2plane, 2, Form::vectorised, {"THIS", "mx_u", "my_u"}},
};

class DioptreMessages : public Dioptre, public ::testing::WithParamInterface<Signature> {};

TEST_P(DioptreMessages, TestsEachArgumentInOrderShapeBeforeClass) {
  const mxArray* live = camera(kDistorted);
  // Made and deleted at once, to get a handle that was valid and whose object no longer exists.
  Result gone = make(calibration_values(kFree));
  call(m, 0, CataCamera_delete, {gone[0]});
  Array null = complex_scalar(0, kCataCameraCode);

  // A second module supplies a live object of another class, so a well-formed handle with the
  // wrong class code can be offered as THIS.
  Module meridian("meridian");
  Array p[9];
  for (int i = 0; i < 9; ++i) p[i] = scalar(kDistorted[i]);
  Result omni = call(meridian, 1, meridian_ids::OmniLines_new,
                     {p[0].get(), p[1].get(), p[2].get(), p[3].get(), p[4].get(), p[5].get(),
                      p[6].get(), p[7].get(), p[8].get()});
  // Has to stop the test on failure, because omni[0] is used as a handle below.
  ASSERT_EQ(omni.error, std::nullopt);

  // The samples are passed by position: the class name, then the live, foreign, deleted and null
  // handles.
  check_message_order(m, GetParam(), {"CataCamera", live, omni[0], gone[0], null.get()});
  // The object belongs to the other module and must be deleted through it while it is still
  // loaded; the fixture's destructor knows only the dioptre cameras.
  call(meridian, 0, meridian_ids::OmniLines_delete, {omni[0]});
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, DioptreMessages, ::testing::ValuesIn(signatures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dioptre, GetVRefusesHandleArraysOfThreeDimensions) {
  // The 1 x 11 block leaves room for two vector dimensions only.
  Array h = gather({1, 1, 3}, {camera(kFree)});
  Result r = call(m, 1, CataCamera_getV, {h.get()});
  EXPECT_EQ(r.error, "Error in dimension of argument THIS");
  expect_nothing_left(r);
}

TEST_F(Dioptre, TruncatesTheFunctionID) {
  const mxArray* h = camera(kDistorted);
  std::vector<Array> exact = run(1, CataCamera_getV, {h});
  // Adding 0.7 tells truncation from rounding, which would select the next function ID.
  std::vector<Array> truncated = run(1, CataCamera_getV + 0.7, {h});
  EXPECT_EQ(reals(truncated[0].get()), reals(exact[0].get()));
}

// ---- getV blocks -----------------------------------------------------------

struct GetVCase {
  // The result shape is 1 x 11 followed by the handle dimensions, with trailing ones dropped: 3 x
  // 1 handles give 1 x 11 x 3, while 1 x 3 handles keep the inner one and give 1 x 11 x 1 x 3.
  std::vector<size_t> handles, result;
};

void PrintTo(const GetVCase& c, std::ostream* os) {
  for (size_t d : c.handles) *os << d << " ";
}

const GetVCase getv_cases[] = {
    {{1, 1}, {1, 11}},
    {{3, 1}, {1, 11, 3}},
    {{1, 3}, {1, 11, 1, 3}},
    {{2, 2}, {1, 11, 2, 2}},
    {{0, 0}, {1, 11, 0, 0}},
};

class DioptreGetV : public Dioptre, public ::testing::WithParamInterface<GetVCase> {};

TEST_P(DioptreGetV, GivesOneBlockOfElevenPerHandle) {
  const Params cams[3] = {kDistorted, kFree, {1.0, 1e-3, -2e-4, 0, 5e-5, 300, 301, 330.5, 250.25}};
  const mxArray* h[3] = {camera(cams[0]), camera(cams[1]), camera(cams[2])};
  // Three handles fill arrays of up to four elements, starting over when they run out: in the 2 x
  // 2 case the fourth handle is the first camera again, which is what k % 3 expects below.
  Array handles = gather(GetParam().handles, {h[0], h[1], h[2]});
  std::vector<Array> out = run(0, CataCamera_getV, {handles.get()});  // lands in ans
  ASSERT_TRUE(out[0]);
  EXPECT_EQ(dims(out[0].get()), GetParam().result);
  const std::vector<double> values = reals(out[0].get());
  // Holds for the 0 x 0 case too: there are no values, and the loop below does not run.
  ASSERT_EQ(values.size() % 11, 0u);
  for (size_t k = 0; k < values.size() / 11; ++k) {
    const Params& p = cams[k % 3];
    const double expected[11] = {p[0], p[1], p[2], p[3], p[4], 0, 0, p[5], p[6], p[7], p[8]};
    for (int i = 0; i < 11; ++i)
      EXPECT_TRUE(same_bits(values[11 * k + i], expected[i])) << "handle " << k << " entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DioptreGetV, ::testing::ValuesIn(getv_cases));

// ---- vector shapes and broadcasting ----------------------------------------

struct ShapeCase {
  const char* name;
  std::vector<size_t> handles, u, v;
  std::vector<size_t> result;  // empty: the call fails
  // Null means that the call succeeds. The test decides by this field and not by an empty result,
  // since a successful call can return a 0 x 0 array.
  const char* error;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// The first argument that is not single sets the shape, and each later one must be single or have
// that same shape. The message names the later one: u of 1 x 5 with v of 5 x 1 blames v, but 1 x 3
// handles with u of 3 x 1 blame u. An empty array is not single, so it clashes with a 3 x 1 shape,
// and five dimensions are refused even when the other arguments are single.
const ShapeCase shape_cases[] = {
    {"all_single", {1, 1}, {1, 1}, {1, 1}, {1, 1}, nullptr},
    {"row_u", {1, 1}, {1, 5}, {1, 1}, {1, 5}, nullptr},
    {"column_v", {1, 1}, {1, 1}, {4, 1}, {4, 1}, nullptr},
    {"handles_2x3", {2, 3}, {2, 3}, {2, 3}, {2, 3}, nullptr},
    {"handles_column", {3, 1}, {1, 1}, {3, 1}, {3, 1}, nullptr},
    {"handles_row_single_pixel", {1, 3}, {1, 1}, {1, 1}, {1, 3}, nullptr},
    {"three_dimensions", {1, 1}, {1, 1, 3}, {1, 1}, {1, 1, 3}, nullptr},
    {"four_dimensions", {1, 1}, {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}, nullptr},
    {"empty", {1, 1}, {0, 0}, {0, 0}, {0, 0}, nullptr},
    {"row_after_column", {1, 1}, {1, 5}, {5, 1}, {}, "Error in dimension of argument v"},
    {"column_after_row_handles", {1, 3}, {3, 1}, {1, 1}, {}, "Error in dimension of argument u"},
    {"transposed", {1, 1}, {2, 3}, {3, 2}, {}, "Error in dimension of argument v"},
    {"empty_after_column", {3, 1}, {1, 1}, {0, 0}, {}, "Error in dimension of argument v"},
    {"five_dimensions", {1, 1}, {1, 1, 1, 1, 2}, {1, 1}, {}, "Error in dimension of argument u"},
};

class DioptreShapes : public Dioptre, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DioptreShapes, LiftSphereBroadcastsSingleValues) {
  const ShapeCase& c = GetParam();
  const Params cams[3] = {kDistorted, kFree, {0.5, -0.1, 0.01, 1e-3, -1e-3, 350, 355, 310, 245}};
  const mxArray* h[3] = {camera(cams[0]), camera(cams[1]), camera(cams[2])};
  Array handles = gather(c.handles, {h[0], h[1], h[2]});
  Array u = ramp(c.u, 100, 37);
  Array v = ramp(c.v, 50, 23);
  // Uses call and not run, because part of the table is expected to fail and run would report
  // that.
  Result r = call(m, 3, CataCamera_lift_sphere, {handles.get(), u.get(), v.get()});
  if (c.error) {
    EXPECT_EQ(r.error, c.error);
    expect_nothing_left(r);
    return;
  }
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.arrays_left, 0);
  // Becomes 0 for the empty case, so only the shapes are checked there.
  size_t n = 1;
  for (size_t d : c.result) n *= d;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(dims(r[k]), c.result);
  // Element i: handle, u and v at i, or their single value; the same as a
  // call on those single values.
  auto at = [](const mxArray* a, size_t i) { return mxGetNumberOfElements(a) == 1 ? 0 : i; };
  for (size_t i = 0; i < n; ++i) {
    // Repeats the way the handle array was filled: element 4 of the 2 x 3 case is h[4 % 3], the
    // second camera, and a single handle is h[0] for every element.
    Array hi = gather({1, 1}, {h[at(handles.get(), i) % 3]});
    Array ui = scalar(reals(u.get())[at(u.get(), i)]);
    Array vi = scalar(reals(v.get())[at(v.get(), i)]);
    std::vector<Array> one = run(3, CataCamera_lift_sphere, {hi.get(), ui.get(), vi.get()});
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(same_bits(reals(r[k])[i], reals(one[k].get())[0])) << "element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Broadcasting, DioptreShapes, ::testing::ValuesIn(shape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One object and full double arrays take the block form; the same object
// repeated in a handle array takes the element loop. Both give the same bits.
struct BlockCase {
  const char* name;
  int id, outputs;
  // One pair per number argument after the handle, so the length of the list also sets how many
  // arguments are passed.
  std::vector<std::pair<double, double>> ranges;  // of each number argument
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase block_cases[] = {
    {"lift_projective", CataCamera_lift_projective, 3, {{0, 640}, {0, 480}}},
    {"lift_sphere", CataCamera_lift_sphere, 3, {{0, 640}, {0, 480}}},
    {"reprojectionDist", CataCamera_reprojectionDist, 1,
     {{-1, 1}, {-1, 1}, {-0.5, 1.5}, {-1, 1}, {-1, 1}, {-0.5, 1.5}}},
    {"space2plane", CataCamera_space2plane, 8, {{-1, 1}, {-1, 1}, {-0.5, 1.5}}},
    {"undist2plane", CataCamera_undist2plane, 2, {{-0.8, 0.8}, {-0.6, 0.6}}},
};

class DioptreBlocks : public Dioptre, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(DioptreBlocks, GiveTheBitsOfTheElementLoop) {
  const BlockCase& c = GetParam();
  // 37 is not a multiple of 2, 4 or 8, so code that works through the elements in groups of such a
  // size also has a remainder to deal with.
  const size_t n = 37;
  std::vector<Array> numbers;
  for (size_t k = 0; k < c.ranges.size(); ++k) {
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i) {
      // Keeping the fractional part spreads t over [0, 1) without random numbers. For the first
      // argument, i = 1 gives 0.618 and i = 2 gives 1.236 - 1 = 0.236, which is about 395.5 and
      // 151.1 in the range 0 to 640. The term in k shifts the arguments against each other so that
      // they do not all take the same t.
      const double t = std::fmod(0.618034 * static_cast<double>(i) + 0.414 * static_cast<double>(k), 1.0);
      values[i] = c.ranges[k].first + (c.ranges[k].second - c.ranges[k].first) * t;
    }
    numbers.push_back(doubles({1, n}, values));
  }
  for (const Params& p : {kDistorted, kFree, Params{1.0, -0.2, 0.05, 1e-3, -2e-3, 300, 310, 330, 250}}) {
    const mxArray* h = camera(p);
    Array repeated = gather({1, n}, {h});
    // Both lists borrow the same number arrays and differ only in the handle argument, so any
    // difference in the outputs comes from the path taken.
    std::vector<const mxArray*> block_args{h}, loop_args{repeated.get()};
    for (const Array& a : numbers) block_args.push_back(a.get()), loop_args.push_back(a.get());
    std::vector<Array> block = run(c.outputs, c.id, block_args);
    std::vector<Array> loop = run(c.outputs, c.id, loop_args);
    for (int k = 0; k < c.outputs; ++k) {
      // Stops the test on a wrong shape, because the loop below reads n elements from each output.
      ASSERT_EQ(dims(block[k].get()), (std::vector<size_t>{1, n}));
      for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(same_bits(reals(block[k].get())[i], reals(loop[k].get())[i]))
            << "output " << k << " element " << i << ": " << reals(block[k].get())[i] << " "
            << reals(loop[k].get())[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BlockForms, DioptreBlocks, ::testing::ValuesIn(block_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dioptre, ConvertsIntegerArgumentsToDouble) {
  const mxArray* h = camera(kDistorted);
  // Integers are read as signed at their width: uint8 200 is -56.
  Array i32 = numeric(mxINT32_CLASS, {1, 3}, {100, 300, -5});
  Array d32 = doubles({1, 3}, {100, 300, -5});
  Array u8 = numeric(mxUINT8_CLASS, {1, 1}, {200});
  Array d8 = scalar(-56);
  Array v = scalar(200);
  // The uint8 pair compares a stored 200 with the double -56 as u, so a conversion to +200 would
  // show as a different ray.
  for (auto [integer, real] : {std::pair{i32.get(), d32.get()}, std::pair{u8.get(), d8.get()}}) {
    std::vector<Array> a = run(3, CataCamera_lift_sphere, {h, integer, v.get()});
    std::vector<Array> b = run(3, CataCamera_lift_sphere, {h, real, v.get()});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(reals(a[k].get()), reals(b[k].get()));
  }
}

// ---- the numbers -----------------------------------------------------------

TEST_F(Dioptre, LiftingAndProjectingBackGivesThePixelOnADistortionFreeCamera) {
  const mxArray* h = camera(kFree);
  std::vector<double> us, vs;
  // 17 columns by 13 rows, 221 pixels. Multiples of 40 are exact in a double, so the loops do
  // reach the borders at 640 and 480.
  for (double u = 0; u <= 640; u += 40)
    for (double v = 0; v <= 480; v += 40) us.push_back(u), vs.push_back(v);
  Array u = doubles({1, us.size()}, us);
  Array v = doubles({1, vs.size()}, vs);
  for (int lift : {3, 4}) {  // lift_projective, lift_sphere
    std::vector<Array> p = run(3, lift, {h, u.get(), v.get()});
    // Outputs 0 and 1 are the projected pixel; the other six, the derivatives, are not used here.
    // The rays of lift_projective need not have length 1, so the round trip also shows that the
    // projection does not depend on the length.
    std::vector<Array> back = run(8, CataCamera_space2plane, {h, p[0].get(), p[1].get(), p[2].get()});
    for (size_t i = 0; i < us.size(); ++i) {
      EXPECT_NEAR(reals(back[0].get())[i], us[i], 1e-9) << lift;
      EXPECT_NEAR(reals(back[1].get())[i], vs[i], 1e-9) << lift;
    }
    if (lift == 4) {  // on the unit sphere
      for (size_t i = 0; i < us.size(); ++i)
        EXPECT_NEAR(std::hypot(reals(p[0].get())[i], reals(p[1].get())[i], reals(p[2].get())[i]),
                    1.0, 1e-12);
    }
  }
}

TEST_F(Dioptre, ThePrincipalPointLiftsToTheAxis) {
  const mxArray* h = camera(kDistorted);
  Array u0 = scalar(320), v0 = scalar(240);
  std::vector<Array> s = run(3, CataCamera_lift_sphere, {h, u0.get(), v0.get()});
  std::vector<Array> r = run(3, CataCamera_lift_projective, {h, u0.get(), v0.get()});
  EXPECT_NEAR(reals(s[0].get())[0], 0, 1e-15);
  EXPECT_NEAR(reals(s[1].get())[0], 0, 1e-15);
  EXPECT_NEAR(reals(s[2].get())[0], 1, 1e-15);
  // With xi = 0.8 the z component at the centre is 1 - 0.8 / 1.8 = 1 / 1.8, that is 1 / (1 + xi).
  // The distorted camera will do here, because the distortion terms vanish at the centre.
  EXPECT_NEAR(reals(r[2].get())[0], 1 / 1.8, 1e-15);
}

TEST_F(Dioptre, SpaceToPlaneJacobianMatchesCentralDifferences) {
  for (const Params& p : {kDistorted, kFree}) {
    const mxArray* h = camera(p);
    // The last point has a negative z, so the derivatives are checked there too and not just for
    // points in front of the camera.
    const double points[][3] = {{0.3, -0.2, 1.0}, {-1.5, 0.7, 0.4}, {0.1, 0.9, -0.3}};
    for (const auto& P : points) {
      Array x = scalar(P[0]), y = scalar(P[1]), z = scalar(P[2]);
      std::vector<Array> j = run(8, CataCamera_space2plane, {h, x.get(), y.get(), z.get()});
      // Small enough for the error of the difference formula to vanish, large enough for rounding:
      // a pixel near 300 is good to about 6e-14, and divided by 2e-6 that is some 3e-8, well
      // inside the tolerance of 1e-5.
      const double step = 1e-6;
      for (int axis = 0; axis < 3; ++axis) {
        double plus[3] = {P[0], P[1], P[2]}, minus[3] = {P[0], P[1], P[2]};
        plus[axis] += step;
        minus[axis] -= step;
        // Both shifted points go through in one call as 1 x 2 arrays: element 0 is the plus side,
        // element 1 the minus side. On the axes that are not moved the two values are equal.
        Array a = doubles({1, 2}, {plus[0], minus[0]});
        Array b = doubles({1, 2}, {plus[1], minus[1]});
        Array c = doubles({1, 2}, {plus[2], minus[2]});
        std::vector<Array> f = run(8, CataCamera_space2plane, {h, a.get(), b.get(), c.get()});
        const double dudq = (reals(f[0].get())[0] - reals(f[0].get())[1]) / (2 * step);
        const double dvdq = (reals(f[1].get())[0] - reals(f[1].get())[1]) / (2 * step);
        // The derivatives follow the pixel in pairs, du then dv, for x, y and z: for z, axis 2,
        // they are outputs 6 and 7. The tolerance is absolute near zero and grows with the
        // derivative, about 2e-3 for a slope of 200.
        EXPECT_NEAR(reals(j[2 + 2 * axis].get())[0], dudq, 1e-5 * (1 + std::abs(dudq))) << axis;
        EXPECT_NEAR(reals(j[3 + 2 * axis].get())[0], dvdq, 1e-5 * (1 + std::abs(dvdq))) << axis;
      }
    }
  }
}

TEST_F(Dioptre, UndistToPlaneIsThePinholeProjectionOfThePlanePoint) {
  // With xi = 0 the point (mx, my, 1) projects to the undistorted point (mx, my).
  const mxArray* h = camera({0.0, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240});
  Array mx = doubles({1, 4}, {0, 0.3, -0.45, 0.6});
  Array my = doubles({1, 4}, {0, -0.2, 0.35, 0.5});
  Array one = scalar(1);
  std::vector<Array> pix = run(2, CataCamera_undist2plane, {h, mx.get(), my.get()});
  std::vector<Array> proj = run(8, CataCamera_space2plane, {h, mx.get(), my.get(), one.get()});
  for (int k = 0; k < 2; ++k)
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(reals(pix[k].get())[i], reals(proj[k].get())[i], 1e-9) << k << " " << i;
  // Exact, without a tolerance: the point (0, 0) leaves nothing to add to u0 and v0.
  EXPECT_EQ(reals(pix[0].get())[0], 320);
  EXPECT_EQ(reals(pix[1].get())[0], 240);
}

TEST_F(Dioptre, ReprojectionDistIsTheDistanceOfTheProjections) {
  const mxArray* h = camera(kDistorted);
  // The third point, (0.2, 0.1, 2.0), is the same in both lists, which gives a pair whose distance
  // must be zero.
  Array x1 = doubles({1, 3}, {0.3, -1.5, 0.2}), y1 = doubles({1, 3}, {-0.2, 0.7, 0.1}),
        z1 = doubles({1, 3}, {1.0, 0.4, 2.0});
  Array x2 = doubles({1, 3}, {0.1, -1.4, 0.2}), y2 = doubles({1, 3}, {-0.1, 0.6, 0.1}),
        z2 = doubles({1, 3}, {1.1, 0.5, 2.0});
  // No output is requested, yet the distance must still come back in the first slot, as a value
  // for ans would; the next call asks for it explicitly.
  std::vector<Array> d =
      run(0, CataCamera_reprojectionDist, {h, x1.get(), y1.get(), z1.get(), x2.get(), y2.get(), z2.get()});
  std::vector<Array> self =
      run(1, CataCamera_reprojectionDist, {h, x1.get(), y1.get(), z1.get(), x1.get(), y1.get(), z1.get()});
  std::vector<Array> a = run(8, CataCamera_space2plane, {h, x1.get(), y1.get(), z1.get()});
  std::vector<Array> b = run(8, CataCamera_space2plane, {h, x2.get(), y2.get(), z2.get()});
  for (size_t i = 0; i < 3; ++i) {
    const double du = reals(a[0].get())[i] - reals(b[0].get())[i];
    const double dv = reals(a[1].get())[i] - reals(b[1].get())[i];
    EXPECT_NEAR(reals(d[0].get())[i], std::hypot(du, dv), 1e-9) << i;
    // Equal inputs project to equal bits, so the differences are exactly 0 and no tolerance is
    // needed.
    EXPECT_EQ(reals(self[0].get())[i], 0.0) << i;
  }
  EXPECT_EQ(reals(d[0].get())[2], 0.0);  // the same point twice
}

TEST_F(Dioptre, DistortionRunsWithoutOutputsAndPrintsNothing) {
  const mxArray* h = camera(kDistorted);
  Array a = scalar(0.1), b = scalar(0.2), zero = scalar(0);
  Array i8 = numeric(mxINT8_CLASS, {1, 1}, {-3});
  // The function returns nothing, and mx_d and my_d are passed like ordinary inputs, so there is
  // no value to compare: the test can only ask that the call succeeds and leaves nothing behind.
  // The int8 argument shows that a converted integer is accepted here as well.
  Result r = call(m, 0, CataCamera_distortion, {h, a.get(), b.get(), zero.get(), i8.get()});
  EXPECT_EQ(r.error, std::nullopt);
  expect_nothing_left(r);
}

}  // namespace
