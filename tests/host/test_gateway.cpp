// The gateway and the arity test, on every module.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../../sampler/sampler_ids.h"
#include "module_host.h"

using namespace host;

namespace {

// Checks how each module's entry point picks a wrapper from its first argument and how that
// wrapper then counts inputs and outputs. Two tables drive the parameterised tests: one row per
// module for the ID checks, one row per wrapper for the arity checks. Each test loads the module
// by name, makes calls and compares the error text. Because an arity error names its function, it
// also shows which wrapper an ID reached without running that wrapper's body.
struct ModuleTable {
  const char* module;
  int count;              // wrappers in the table
  int id_of_getter;       // a wrapper with no arguments or a known arity
  const char* getter;
};

const ModuleTable tables[] = {
    {"dioptre", dioptre_ids::count, dioptre_ids::CataCamera_getV, "CataCamera_getV"},
    {"meridian", meridian_ids::count, meridian_ids::OmniLines_stepNormalisedPlane,
     "OmniLines_stepNormalisedPlane"},
    {"sampler", sampler_ids::count, sampler_ids::get_str, "get_str"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the module name in place
// of the struct's raw bytes.
void PrintTo(const ModuleTable& t, std::ostream* os) { *os << t.module; }

class Gateway : public ::testing::TestWithParam<ModuleTable> {};

TEST_P(Gateway, RefusesCallsWithoutADoubleScalarID) {
  const ModuleTable& t = GetParam();
  Module m(t.module);
  const std::string bad_call = std::string("Illegal call to mex functions in ") + t.module;
  // Each array breaks the rule in its own way: two elements in a row or a column, one element of
  // the wrong class, no elements, or a character that is a single element but not a double.
  Array row = doubles({1, 2}, {1, 2});
  Array column = doubles({2, 1}, {1, 2});
  Array id32 = numeric(mxINT32_CLASS, {1, 1}, {1});
  Array empty = doubles({0, 0});
  Array letter = text("a");
  for (const mxArray* id : {row.get(), column.get(), id32.get(), empty.get(), letter.get()}) {
    Result r = m.call(0, {id});
    EXPECT_EQ(r.error, bad_call);
  }
  // With no arguments at all there is no ID to read, and the same message is expected.
  EXPECT_EQ(m.call(0, {}).error, bad_call);
}

TEST_P(Gateway, RefusesIDsOutsideTheTable) {
  const ModuleTable& t = GetParam();
  Module m(t.module);
  const double inf = std::numeric_limits<double>::infinity();
  // Both -1.0 and -1.5 truncate to -1, just below the table, while count and count + 0.5 truncate
  // to the first ID past its end. The value 4294967298 has 2 as its low 32 bits, so a conversion
  // that wrapped modulo 2^32 would wrongly select wrapper 2.
  for (double id : {-1.0, -1.5, std::nan(""), inf, -inf, 1e10, -3e9, 4294967296.0 + 2,
                    static_cast<double>(t.count), t.count + 0.5}) {
    Result r = m.call(0, id, {});
    EXPECT_EQ(r.error, "Illegal function ID parameter") << id;
    EXPECT_EQ(r.arrays_left, 0);
  }
}

TEST_P(Gateway, TruncatesTheIDTowardZero) {
  const ModuleTable& t = GetParam();
  Module m(t.module);
  const std::string arity = std::string("Wrong number of arguments to function ") + t.getter;
  // Every ID here selects the known wrapper, called with too many arguments.
  Array one = scalar(1);
  // For dioptre the getter's ID is 2, so 2.0, 2.9 and 2.5 must all reach wrapper 2; rounding would
  // turn 2.9 into 3 and name another function. Three arguments are too many for each getter in the
  // table, so a replacement getter must not take exactly three.
  for (double id : {t.id_of_getter + 0.0, t.id_of_getter + 0.9, t.id_of_getter + 0.5}) {
    EXPECT_EQ(m.call(0, id, {one.get(), one.get(), one.get()}).error, arity) << id;
  }
  // A complex ID passes; only its real part is read.
  Array complex_id = complex_scalar(t.id_of_getter, 4);
  // This form of call takes the whole argument list, so the ID array goes first and the three
  // surplus arguments follow it.
  EXPECT_EQ(m.call(0, {complex_id.get(), one.get(), one.get(), one.get()}).error, arity);
}

INSTANTIATE_TEST_SUITE_P(AllModules, Gateway, ::testing::ValuesIn(tables),
                         [](const auto& info) { return std::string(info.param.module); });

// Truncation turns -0.5 into 0, so fractions above -1 are accepted although -1.0 is refused. The
// call passes no arguments where wrapper 0 wants one, which makes the arity message reveal the
// choice.
TEST(Gateway, NegativeFractionSelectsWrapperZero) {
  Module m("dioptre");
  EXPECT_EQ(m.call(0, -0.5, {}).error, "Wrong number of arguments to function CataCamera_delete");
}

TEST(Gateway, ExportsTheVersionText) {
  for (const char* name : {"dioptre", "meridian", "sampler"}) {
    Module m(name);
    EXPECT_STREQ(m.version(), "MATLAB R14 native");
  }
}

// Arity: inputs exactly, outputs 0 for none, 0 or 1 for one, all for several.
// Each function is called by its documented ID, which is also the module's
// constant of that name.
struct Arity {
  const char* module;
  // Written out as a literal so that renumbering the constant fails the comparison in the test.
  int id;
  int constant;
  const char* name;
  // Counts the arguments after the function ID.
  int arguments;
  int outputs;
};

// Names double as test name suffixes, so they must be unique across modules and hold only letters,
// digits and underscores. A wrapper is tested only if it has a row here.
const Arity arities[] = {
    {"dioptre", 0, dioptre_ids::CataCamera_delete, "CataCamera_delete", 1, 0},
    {"dioptre", 1, dioptre_ids::CataCamera_distortion, "CataCamera_distortion", 5, 0},
    {"dioptre", 2, dioptre_ids::CataCamera_getV, "CataCamera_getV", 1, 1},
    {"dioptre", 3, dioptre_ids::CataCamera_lift_projective, "CataCamera_lift_projective", 3, 3},
    {"dioptre", 4, dioptre_ids::CataCamera_lift_sphere, "CataCamera_lift_sphere", 3, 3},
    {"dioptre", 5, dioptre_ids::CataCamera_new, "CataCamera_new", 1, 1},
    {"dioptre", 6, dioptre_ids::CataCamera_reprojectionDist, "CataCamera_reprojectionDist", 7, 1},
    {"dioptre", 7, dioptre_ids::CataCamera_space2plane, "CataCamera_space2plane", 4, 8},
    {"dioptre", 8, dioptre_ids::CataCamera_undist2plane, "CataCamera_undist2plane", 3, 2},
    {"meridian", 0, meridian_ids::OmniLines_delete, "OmniLines_delete", 1, 0},
    {"meridian", 1, meridian_ids::OmniLines_distortion, "OmniLines_distortion", 5, 0},
    {"meridian", 2, meridian_ids::OmniLines_lift_projective, "OmniLines_lift_projective", 6, 0},
    {"meridian", 3, meridian_ids::OmniLines_lift_sphere, "OmniLines_lift_sphere", 3, 3},
    {"meridian", 4, meridian_ids::OmniLines_new, "OmniLines_new", 9, 1},
    {"meridian", 5, meridian_ids::OmniLines_reprojectionDist, "OmniLines_reprojectionDist", 7, 1},
    {"meridian", 6, meridian_ids::OmniLines_space2plane, "OmniLines_space2plane", 4, 2},
    {"meridian", 7, meridian_ids::OmniLines_stepNormalisedPlane, "OmniLines_stepNormalisedPlane", 2, 1},
    {"meridian", 8, meridian_ids::OmniLines_undist2plane, "OmniLines_undist2plane", 3, 2},
    {"sampler", 0, sampler_ids::get_some_global_var, "get_some_global_var", 0, 1},
    {"sampler", 1, sampler_ids::set_some_global_var, "set_some_global_var", 1, 0},
    {"sampler", 2, sampler_ids::flip_case, "flip_case", 1, 1},
    {"sampler", 3, sampler_ids::get_str, "get_str", 1, 1},
    {"sampler", 4, sampler_ids::print_cmat, "print_cmat", 1, 1},
    {"sampler", 5, sampler_ids::print_mat, "print_mat", 1, 1},
    {"sampler", 6, sampler_ids::print_num, "print_num", 1, 1},
    {"sampler", 7, sampler_ids::print_str, "print_str", 1, 0},
    {"sampler", 8, sampler_ids::print_vec, "print_vec", 1, 1},
    {"sampler", 9, sampler_ids::real_strcmp, "real_strcmp", 2, 1},
    {"sampler", 10, sampler_ids::abc_delete, "abc_delete", 1, 0},
    {"sampler", 11, sampler_ids::abc_get_ghi, "abc_get_ghi", 0, 1},
    {"sampler", 12, sampler_ids::abc_set_ghi, "abc_set_ghi", 1, 0},
    {"sampler", 13, sampler_ids::abc_get_jkl, "abc_get_jkl", 1, 1},
    {"sampler", 14, sampler_ids::abc_set_jkl, "abc_set_jkl", 2, 0},
    {"sampler", 15, sampler_ids::abc_jkl_plus, "abc_jkl_plus", 2, 1},
    {"sampler", 16, sampler_ids::abc_new, "abc_new", 0, 1},
};

void PrintTo(const Arity& a, std::ostream* os) { *os << a.name; }

// The delete function of the module's class.
double delete_id(const std::string& module) {
  if (module == "dioptre") return dioptre_ids::CataCamera_delete;
  if (module == "meridian") return meridian_ids::OmniLines_delete;
  // Any other module name falls through to sampler, so a fourth module would need its own branch.
  return sampler_ids::abc_delete;
}

class ArityTest : public ::testing::TestWithParam<Arity> {};

TEST_P(ArityTest, RefusesEveryOtherCount) {
  const Arity& a = GetParam();
  Module m(a.module);
  EXPECT_EQ(a.constant, a.id);
  const std::string message = std::string("Wrong number of arguments to function ") + a.name;
  // An argument that fails every argument test, so that a call passing the
  // arity test is told apart by its message.
  Array bad = cell(1, 1);
  // Puts the ID in front of nargs copies of the bad cell. The vector holds raw pointers, so the ID
  // array has to outlive the call made inside the lambda.
  auto call = [&](int nlhs, int nargs) {
    std::vector<const mxArray*> v(static_cast<size_t>(nargs), bad.get());
    Array id = scalar(a.id);
    v.insert(v.begin(), id.get());
    return m.call(nlhs, v);
  };
  // One too few and one too many, with a permitted output count so that only the inputs can be at
  // fault. Functions without arguments, such as abc_new, skip the count of -1.
  for (int nargs : {a.arguments - 1, a.arguments + 1})
    if (nargs >= 0) {
      EXPECT_EQ(call(a.outputs, nargs).error, message) << nargs << " arguments";
    }
  // Runs to 9 to go one past the largest output count in the table, the 8 of
  // CataCamera_space2plane.
  for (int nlhs = 0; nlhs <= 9; ++nlhs) {
    // With outputs 0 only nlhs 0 passes, with 1 both 0 and 1 pass, and with 3 only 3 passes, so
    // CataCamera_lift_sphere refuses 0, 1 and 2.
    const bool allowed = a.outputs == 0 ? nlhs == 0 : a.outputs == 1 ? nlhs <= 1 : nlhs == a.outputs;
    Result r = call(nlhs, a.arguments);
    // A wrapper without arguments never sees the bad cell, so abc_new succeeds and returns a
    // handle, recognised by being complex. It must be deleted here, or the object would outlive
    // the check and keep the module locked.
    if (!r.error && !r.outputs.empty() && r[0] && mxIsComplex(r[0])) {
      EXPECT_FALSE(m.call(0, delete_id(a.module), {r[0]}).error);  // the new object is ours to free
    }
    // An allowed count may still fail on the bad cell or may succeed, so the only demand is that
    // the error is not the arity message.
    if (allowed) EXPECT_NE(r.error, message) << nlhs << " outputs";
    else EXPECT_EQ(r.error, message) << nlhs << " outputs";
    EXPECT_EQ(r.arrays_left, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AllWrappers, ArityTest, ::testing::ValuesIn(arities),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
