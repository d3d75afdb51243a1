// CataCamera: members, printed lines, the calibration file and getV.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dioptre/CataCamera.h"
#include "model_test_support.h"

namespace {

using model_test::same_bits;
using Lines = std::vector<std::string>;

// Non-finite inputs. NaN never compares equal to itself, so tests expecting one use same_bits or
// std::isnan, not EXPECT_EQ.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The example camera: xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0.
constexpr std::array<double, 9> kExample = {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240};
// Has no newline at the end, because file-built cameras continue the same line with the region of
// interest before it ends.
const std::string kExampleLine =
    "xi = 0.8, k1 = -0.3, k2 = 0.12, p1 = 0.002, p2 = -0.0013, gamma1 = 400, gamma2 = 410, "
    "u0 = 320, v0 = 240";

// A calibration file's fifteen values around nine parameters.
std::array<double, 15> file_values(const std::array<double, 9>& p, double k5, double alpha_c,
                                   std::array<double, 4> roi) {
  // k5 lands at index 5 and alpha_c at index 10, so gamma1, gamma2, u0 and v0 move to 6 to 9 and
  // the region of interest fills 11 to 14. The file tests below index by these positions.
  return {p[0], p[1], p[2], p[3], p[4], k5, p[5], p[6], p[7], p[8], alpha_c,
          roi[0], roi[1], roi[2], roi[3]};
}

std::array<double, 11> v_of(const CataCamera& c) {
  // Left uninitialised on purpose of the call: getV has to write all eleven entries, and an entry
  // it skipped would hold an indeterminate value.
  std::array<double, 11> v;
  c.getV(v.data());
  return v;
}

// Every member, bit for bit.
void expect_same_object(const CataCamera& a, const CataCamera& b) {
  // The two lists must keep the same order, since a failure reports only the index. A member added
  // to the camera has to be added to both lists, or a difference in it goes unnoticed.
  const double ma[] = {a.xi, a.k1, a.k2, a.p1, a.p2, a.gamma1, a.gamma2, a.u0, a.v0,
                       a.roi_min[0], a.roi_min[1], a.roi_max[0], a.roi_max[1],
                       a.plane_scale_u, a.plane_offset_u, a.plane_scale_v, a.plane_offset_v};
  const double mb[] = {b.xi, b.k1, b.k2, b.p1, b.p2, b.gamma1, b.gamma2, b.u0, b.v0,
                       b.roi_min[0], b.roi_min[1], b.roi_max[0], b.roi_max[1],
                       b.plane_scale_u, b.plane_offset_u, b.plane_scale_v, b.plane_offset_v};
  // Comparing bits lets equal NaNs match and tells -0.0 from 0.0; EXPECT_EQ would get both the
  // other way round.
  for (std::size_t i = 0; i < std::size(ma); ++i) EXPECT_TRUE(same_bits(ma[i], mb[i])) << "member " << i;
  EXPECT_EQ(a.distortion_free, b.distortion_free);
}

// ---- construction from parameters ------------------------------------------------

struct ParameterCase {
  const char* name;
  std::array<double, 9> p;
  // Two entries demand two separate flushes in that order; the same text flushed once would not
  // match.
  Lines expected;  // flushed pieces on standard output
};

class ParameterConstructor : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterConstructor, PrintsTheLineThenNoDistortion) {
  const ParameterCase& c = GetParam();
  model_test::clear_command_window();
  model_test::StdoutCapture out;
  // Declared after the capture and so destroyed before it: the destructor's line still goes into
  // the capture, but only after the checks on the output have run.
  auto cam = std::make_unique<CataCamera>(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5],
                                          c.p[6], c.p[7], c.p[8]);
  EXPECT_EQ(out.flushed(), c.expected);
  EXPECT_EQ(out.pending(), "");
  EXPECT_EQ(model_test::command_window_text(), "");

  const double stored[] = {cam->xi, cam->k1, cam->k2, cam->p1, cam->p2,
                           cam->gamma1, cam->gamma2, cam->u0, cam->v0};
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(same_bits(stored[i], c.p[i])) << "parameter " << i;
}

// In number_formats, 1e6 has exponent 6 and prints as 1e+06. In nan_coefficient, 99999.96 rounds
// at six digits to 100000, whose exponent 5 keeps it in plain notation. That case expects a single
// piece, because a NaN coefficient does not count as zero distortion.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParameterConstructor,
    testing::Values(
        ParameterCase{"example", kExample, {kExampleLine + "\n"}},
        ParameterCase{"no_distortion",
                      {1, 0, 0, 0, 0, 500, 500, 320, 240},
                      {"xi = 1, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 500, gamma2 = 500, "
                       "u0 = 320, v0 = 240\n",
                       "No distortion!!!\n"}},
        // Number formats: exponents below -4 or from 6 on, six significant
        // digits, signed zero and the non-finite values as the stream writes them.
        ParameterCase{"number_formats",
                      {0.00001, -0.0, 0, 0, 0, 1e6, 2.0 / 3.0, kInf, kNaN},
                      {"xi = 1e-05, k1 = -0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 1e+06, "
                       "gamma2 = 0.666667, u0 = inf, v0 = nan\n",
                       "No distortion!!!\n"}},
        ParameterCase{"nan_coefficient",
                      {0.5, kNaN, 0, 0, 0, 123456.7, -kInf, 0.0001, 99999.96},
                      {"xi = 0.5, k1 = nan, k2 = 0, p1 = 0, p2 = 0, gamma1 = 123457, "
                       "gamma2 = -inf, u0 = 0.0001, v0 = 100000\n"}}),
    [](const testing::TestParamInfo<ParameterCase>& i) { return std::string(i.param.name); });

TEST(CataCamera, LineIgnoresAndKeepsTheFormatStateOfStdCout) {
  // std::cout is shared by the whole process, so its state is saved here and put back at the end.
  // The checks in between are EXPECT, not ASSERT, because an early return would leave the changed
  // format to later tests.
  const auto flags = std::cout.flags();
  const auto precision = std::cout.precision();
  // If the constructor used this state, xi would print as 0.80 and p1 = 0.002 as 0.00.
  std::cout << std::fixed << std::setprecision(2);
  const auto changed_flags = std::cout.flags();
  {
    // The block ends the camera before the state is checked, so the checks below cover the
    // destructor's output as well as the constructor's.
    model_test::StdoutCapture out;
    CataCamera cam(kExample[0], kExample[1], kExample[2], kExample[3], kExample[4],
                   kExample[5], kExample[6], kExample[7], kExample[8]);
    EXPECT_EQ(out.flushed(), Lines{kExampleLine + "\n"});
  }
  EXPECT_EQ(std::cout.flags(), changed_flags);
  EXPECT_EQ(std::cout.precision(), 2);
  std::cout.flags(flags);
  std::cout.precision(precision);
}

struct DistortionTestCase {
  double k1, k2, p1, p2;
  bool distortion_free;
};

TEST(CataCamera, DistortionTestIsAnExactComparisonWithZero) {
  // -0.0 == 0 holds and NaN == 0 does not, so four negative zeros are distortion-free and one NaN
  // is not. 5e-324 is the smallest subnormal, which would fail under a tolerance or with
  // subnormals flushed to zero.
  const DistortionTestCase cases[] = {
      {0, 0, 0, 0, true},          {-0.0, -0.0, -0.0, -0.0, true}, {kNaN, 0, 0, 0, false},
      {0, kNaN, 0, 0, false},      {1e-300, 0, 0, 0, false},      {0, 5e-324, 0, 0, false},
      {0, 0, -1e-300, 0, false},   {0, 0, 0, 1, false},
  };
  for (const auto& c : cases) {
    model_test::StdoutCapture out;
    CataCamera cam(0.5, c.k1, c.k2, c.p1, c.p2, 400, 400, 320, 240);
    EXPECT_EQ(cam.distortion_free, c.distortion_free) << c.k1 << " " << c.k2 << " " << c.p1 << " " << c.p2;
    // A distortion-free camera flushes its parameter line and then the notice, two pieces; any
    // other flushes the line alone.
    EXPECT_EQ(out.flushed().size(), c.distortion_free ? 2u : 1u);
  }
}

TEST(CataCamera, DerivedMembersAreTheInverseCameraMatrix) {
  // The scale is 1/gamma and the offset is -centre/gamma: 1/400 = 0.0025 and -320/400 = -0.8.
  // Pixel u = 320 therefore maps to 0.0025 · 320 - 0.8 = 0, up to rounding.
  CataCamera cam(0.8, 0, 0, 0, 0, 400, 410, 320, 240);
  EXPECT_EQ(cam.plane_scale_u, 0.0025);
  EXPECT_EQ(cam.plane_offset_u, -0.8);
  EXPECT_EQ(cam.plane_scale_v, 1.0 / 410);
  EXPECT_EQ(cam.plane_offset_v, -240.0 / 410);
  EXPECT_NEAR(cam.plane_scale_u * 320 + cam.plane_offset_u, 0.0, 1e-16);

  // Division follows IEEE rules with no guard for zero: 1/0 is inf and 0/0 is NaN for u, while for
  // v, 1/-0.0 is -inf and -1/-0.0 is +inf.
  CataCamera flat(0.8, 0, 0, 0, 0, 0, -0.0, 0, 1);  // values taken as they are
  EXPECT_EQ(flat.plane_scale_u, kInf);
  EXPECT_TRUE(std::isnan(flat.plane_offset_u));
  EXPECT_EQ(flat.plane_scale_v, -kInf);
  EXPECT_EQ(flat.plane_offset_v, kInf);
}

TEST(CataCamera, DestructorWritesOneLine) {
  auto cam = std::make_unique<CataCamera>(0.8, 0, 0, 0, 0, 400, 400, 320, 240);
  // Starts after construction, so that the constructor's lines stay out and only the destructor's
  // is compared.
  model_test::StdoutCapture out;
  cam.reset();
  EXPECT_EQ(out.flushed(), Lines{"Destroying class CataCamera!\n"});
  EXPECT_EQ(out.pending(), "");
}

TEST(CataCamera, GetVFromParameters) {
  CataCamera cam(-0.0, 1e-5, kNaN, -2.5, kInf, 400, 410, 320, 240);
  const std::array<double, 11> v = v_of(cam);
  // Entries 5 and 6 belong to no parameter and must be +0.0; the bit comparison would reject -0.0
  // there. The leading -0.0, the NaN and the infinity must come through unchanged.
  const double expected[] = {-0.0, 1e-5, kNaN, -2.5, kInf, 0.0, 0.0, 400, 410, 320, 240};
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(same_bits(v[i], expected[i])) << "entry " << i;
}

// ---- construction from a calibration file ------------------------------------------

const char kK5Warning[] =
    "WARNING : we do not currently take into account the 'k5' parameter in this C++ class.\n"
    "Assuming 'k5=0'.\n";
// Both warnings are expected in the command window, not on standard output or standard error. Each
// ends in a newline, so the case with both simply joins them, k5 first.
const char kAlphaWarning[] =
    "WARNING : we do not currently take into account the 'alpha_c' (skew : 's') parameter in "
    "this C++ class.\n"
    "Assuming 'alpha_c=0'.\n";
// The printed form of kRoi below; the two have to be changed together.
const std::string kExampleRoi = ", roi_min = (0,0), roi_max = (640,480)";

struct FileCase {
  const char* name;
  std::array<double, 15> values;
  std::size_t trailing;  // bytes after the first 120
  std::string command_window;
  Lines out;
};

class CalibrationFile : public testing::TestWithParam<FileCase> {
 protected:
  // One directory serves the whole test, holding both the file under test and its cleaned copy.
  model_test::TempDir dir_;
};

TEST_P(CalibrationFile, WarnsPrintsAndStoresTheValues) {
  const FileCase& c = GetParam();
  std::vector<unsigned char> bytes = model_test::calibration_bytes(c.values);
  // The filler bytes, 0xA5, 0xA4, 0xA7 and so on, are nonzero for the 80 used here, so reading
  // them as data would disturb a stored value.
  for (std::size_t i = 0; i < c.trailing; ++i) bytes.push_back(static_cast<unsigned char>(0xA5 ^ i));
  const std::string path = dir_.path("calib.dat");
  model_test::write_file(path, bytes);

  model_test::clear_command_window();
  model_test::StderrCapture err;
  // Outlives the inner block because the members are examined later. The capture ends with that
  // block, which keeps the lines of the reference cameras built further down out of the compared
  // output.
  std::unique_ptr<CataCamera> cam;
  {
    model_test::StdoutCapture out;
    cam = std::make_unique<CataCamera>(path.c_str());
    EXPECT_EQ(out.flushed(), c.out);
    EXPECT_EQ(out.pending(), "");
  }
  EXPECT_EQ(err.finish(), "");
  EXPECT_EQ(model_test::command_window_text(), c.command_window);

  const std::array<double, 15>& f = c.values;
  const double stored[] = {cam->xi, cam->k1, cam->k2, cam->p1, cam->p2, cam->gamma1,
                           cam->gamma2, cam->u0, cam->v0, cam->roi_min[0], cam->roi_min[1],
                           cam->roi_max[0], cam->roi_max[1]};
  // Skips indices 5 and 10, the k5 and alpha_c that the camera does not store.
  const double from_file[] = {f[0], f[1], f[2], f[3], f[4], f[6], f[7], f[8], f[9],
                              f[11], f[12], f[13], f[14]};
  for (std::size_t i = 0; i < std::size(stored); ++i)
    EXPECT_TRUE(same_bits(stored[i], from_file[i])) << "value " << i;

  // Ignored fields leave no trace: the object equals the one built from the
  // same file with k5 = alpha_c = 0, and the same parameters by hand.
  std::array<double, 15> clean = c.values;
  clean[5] = 0.0;
  clean[10] = 0.0;
  const std::string clean_path = dir_.path("clean.dat");
  model_test::write_file(clean_path, model_test::calibration_bytes(clean));
  const CataCamera reference(clean_path.c_str());
  expect_same_object(*cam, reference);
  // This constructor takes no region of interest, so only members derived from the nine parameters
  // can be compared, not the whole object.
  const CataCamera by_hand(f[0], f[1], f[2], f[3], f[4], f[6], f[7], f[8], f[9]);
  EXPECT_EQ(cam->distortion_free, by_hand.distortion_free);
  EXPECT_TRUE(same_bits(cam->plane_offset_v, by_hand.plane_offset_v));

  // getV: the nine parameters around two positive zeros, never k5, alpha_c
  // or the region of interest.
  const std::array<double, 11> v = v_of(*cam);
  const double expected_v[] = {f[0], f[1], f[2], f[3], f[4], 0.0, 0.0, f[6], f[7], f[8], f[9]};
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(same_bits(v[i], expected_v[i])) << "getV " << i;
}

// In file order: both values of roi_min, then both of roi_max.
const std::array<double, 4> kRoi = {0, 0, 640, 480};

// A file-built camera prints the distortion notice before its parameter line, the reverse of the
// parameter constructor. The k5 cases pin the warning to an exact comparison with zero: -0.0 is
// silent, while NaN and 1e-300 both warn.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationFile,
    testing::Values(
        FileCase{"plain", file_values(kExample, 0, 0, kRoi), 0, "",
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"k5", file_values(kExample, 0.25, 0, kRoi), 0, kK5Warning,
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"k5_negative_zero", file_values(kExample, -0.0, 0, kRoi), 0, "",
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"k5_nan", file_values(kExample, kNaN, 0, kRoi), 0, kK5Warning,
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"alpha_c", file_values(kExample, 0, -1.5, kRoi), 0, kAlphaWarning,
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"k5_and_alpha_c", file_values(kExample, 1e-300, kInf, kRoi), 0,
                 std::string(kK5Warning) + kAlphaWarning, {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"trailing_bytes", file_values(kExample, 0, 0, kRoi), 80, "",
                 {kExampleLine + kExampleRoi + "\n"}},
        FileCase{"no_distortion",
                 file_values({1, 0, -0.0, 0, 0, 500, 500, 320, 240}, 0, 0, {-0.0, 2.0 / 3, 1e6, 1e-5}),
                 0, "",
                 {"No distortion!!!\n",
                  "xi = 1, k1 = 0, k2 = -0, p1 = 0, p2 = 0, gamma1 = 500, gamma2 = 500, u0 = 320, "
                  "v0 = 240, roi_min = (-0,0.666667), roi_max = (1e+06,1e-05)\n"}},
        FileCase{"warnings_before_no_distortion",
                 file_values({0.5, -0.0, 0, 0, 0, 1, 1, 0, 0}, 3, 4, {kInf, -kInf, kNaN, 0}), 0,
                 std::string(kK5Warning) + kAlphaWarning,
                 {"No distortion!!!\n",
                  "xi = 0.5, k1 = -0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 1, gamma2 = 1, u0 = 0, "
                  "v0 = 0, roi_min = (inf,-inf), roi_max = (nan,0)\n"}},
        FileCase{"nan_coefficient", file_values({0.5, kNaN, 0, 0, 0, 1, 1, 0, 0}, 0, 0, kRoi), 0,
                 "",
                 {"xi = 0.5, k1 = nan, k2 = 0, p1 = 0, p2 = 0, gamma1 = 1, gamma2 = 1, u0 = 0, "
                  "v0 = 0, roi_min = (0,0), roi_max = (640,480)\n"}}),
    [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// Shares its name with the fixture above without a clash, since the parameterised tests run under
// the prefix Table/.
TEST(CalibrationFile, BytesAreLittleEndian) {
  // 1.0 is 3F F0 00 .. 00 most significant byte first; the file stores it
  // least significant byte first.
  std::vector<unsigned char> bytes(120, 0);
  // Value n starts at byte 8·n and its sign and exponent sit in the last two bytes, 8·n + 7 and
  // 8·n + 6. So gamma1, value 6, starts at 48, and gamma2, value 7, at 56.
  bytes[7] = 0x3F;
  bytes[6] = 0xF0;                     // xi = 1.0
  bytes[48 + 7] = 0x40;
  bytes[48 + 6] = 0x79;                // gamma1 = 400.0 (0x4079000000000000)
  bytes[56 + 0] = 0x01;                // gamma2 = smallest subnormal
  model_test::TempDir dir;
  const std::string path = dir.path("endian.dat");
  model_test::write_file(path, bytes);
  const CataCamera cam(path.c_str());
  EXPECT_EQ(cam.xi, 1.0);
  EXPECT_EQ(cam.gamma1, 400.0);
  // A single bit in the lowest byte has to survive, so a reader that reversed the bytes or flushed
  // subnormals to zero would fail here.
  EXPECT_EQ(cam.gamma2, std::numeric_limits<double>::denorm_min());
}

struct FailureCase {
  const char* name;
  int size;  // -1: no file at all
  // NAME stands for the path, which is known only once the temporary directory exists. The test
  // replaces its first occurrence, and a message without it would make std::string::replace throw.
  std::string message;
  std::string stderr_text;
};

class CalibrationFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CalibrationFailure, ThrowsAndPrintsNothingElse) {
  const FailureCase& c = GetParam();
  model_test::TempDir dir;
  const std::string path = dir.path("cal.dat");
  if (c.size >= 0) {
    // k5 and alpha_c set, so that a warning given too early would show.
    std::vector<unsigned char> bytes =
        model_test::calibration_bytes(file_values(kExample, 1, 1, kRoi));
    // Cuts the full 120 bytes down to the case's size; 0 leaves a file that exists but is empty,
    // unlike the missing one.
    bytes.resize(static_cast<std::size_t>(c.size));
    model_test::write_file(path, bytes);
  }
  std::string message = c.message;
  const std::string::size_type at = message.find("NAME");
  message.replace(at, 4, path);
  std::string stderr_expected = c.stderr_text;
  // Only the failure to open also writes to standard error; a short file reports through the
  // exception alone, so its expected text is empty.
  if (!stderr_expected.empty()) stderr_expected.replace(stderr_expected.find("NAME"), 4, path);

  model_test::clear_command_window();
  model_test::StderrCapture err;
  model_test::StdoutCapture out;
  // An object whose constructor throws is never destroyed, which is why no destructor line may
  // appear in the captured output.
  try {
    CataCamera cam(path.c_str());
    ADD_FAILURE() << "no exception";
  } catch (const CalibrationError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
  EXPECT_EQ(err.finish(), stderr_expected);
  EXPECT_TRUE(out.flushed().empty());  // not even a destructor line
  EXPECT_EQ(out.pending(), "");
  EXPECT_EQ(model_test::command_window_text(), "");
}

// 119 is the largest size that must be refused, as the cases above load files of exactly 120
// bytes. With 8 bytes xi is complete, yet no camera may result.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationFailure,
    testing::Values(
        FailureCase{"missing", -1, "Cannot open file 'NAME'.", "Cannot open file 'NAME'.\n"},
        FailureCase{"empty", 0, "Calibration file 'NAME' is shorter than 120 bytes", ""},
        FailureCase{"one_value", 8, "Calibration file 'NAME' is shorter than 120 bytes", ""},
        FailureCase{"one_byte_short", 119, "Calibration file 'NAME' is shorter than 120 bytes",
                    ""}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST(CalibrationFailure, IsARuntimeError) {
  // Compiles only while CalibrationError derives publicly from std::runtime_error. Binding the
  // temporary to a const reference keeps it alive until the end of the test, so base.what() stays
  // valid.
  const std::runtime_error& base = CalibrationError("x");
  EXPECT_STREQ(base.what(), "x");
  // Keeps the expected message out of the test log and lets it be compared, with the path exactly
  // as it was passed in.
  model_test::StderrCapture err;
  EXPECT_THROW(CataCamera("/nonexistent/dir/cal.dat"), std::runtime_error);
  EXPECT_EQ(err.finish(), "Cannot open file '/nonexistent/dir/cal.dat'.\n");
}

}  // namespace
