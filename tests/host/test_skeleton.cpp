// The wrapper skeleton through the real modules: the order of the argument
// tests and what a failed call leaves (nothing), output shapes of the
// vectorised form, broadcasting, character and string arguments, and
// characters handed back in the host's units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../../sampler/sampler_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"
#include "gateway.h"
#include "skeleton.h"
#include "block_call.h"

using namespace host;

namespace {

// ---- live objects of each module ----

Result call(const Module& m, int nlhs, double id, const std::vector<const mxArray*>& args) {
  // The function ID travels as the first input, a scalar, with the arguments after it in order.
  // id_array owns that scalar and stays in scope until m.call has returned, so the raw pointer
  // placed in the list is valid for the whole call.
  Array id_array = scalar(id);
  std::vector<const mxArray*> all{id_array.get()};
  all.insert(all.end(), args.begin(), args.end());
  return m.call(nlhs, all);
}

Result call(const Module& m, int nlhs, double id, const std::vector<Array>& args) {
  // The raw pointers only borrow the arrays; args keeps ownership. A list_of(...) written directly
  // in the call expression works, because a temporary lives until the end of the full expression,
  // after the call has returned.
  std::vector<const mxArray*> raw;
  for (const Array& a : args) raw.push_back(a.get());
  return call(m, nlhs, id, raw);
}

// Moves its parameters into the vector one at a time, left to right through the fold over the
// comma operator. A braced initializer list would need to copy its elements, and these arrays are
// handed on by move.
template <class... A>
std::vector<Array> list_of(A... a) {
  std::vector<Array> v;
  (v.push_back(std::move(a)), ...);
  return v;
}

// One live object of the module, deleted when the holder goes.
class Live {
 public:
  // The module name selects the constructor, its arguments and the matching delete ID together, so
  // the destructor later calls the delete function of the same class. A name other than "dioptre"
  // or "meridian" is taken as the sampler module.
  explicit Live(const Module& m, const std::string& module) : m_(m) {
    Result r;
    if (module == "dioptre") {
      r = call(m, 1, dioptre_ids::CataCamera_new, list_of(text(fixtures::shared_calibration_file())));
      delete_id_ = dioptre_ids::CataCamera_delete;
    } else if (module == "meridian") {
      std::vector<Array> p;
      // The nine values stand in the order of the constructor's arguments: xi, four distortion
      // values of zero, gamma1, gamma2, u0, v0.
      for (double v : {0.9, 0.0, 0.0, 0.0, 0.0, 300.0, 310.0, 320.0, 240.0}) p.push_back(scalar(v));
      r = call(m, 1, meridian_ids::OmniLines_new, p);
      delete_id_ = meridian_ids::OmniLines_delete;
    } else {
      r = call(m, 1, sampler_ids::abc_new, std::vector<const mxArray*>{});
      delete_id_ = sampler_ids::abc_delete;
    }
    // A fatal assertion cannot be used in a constructor, so a failed creation is only recorded
    // here and execution goes on to take the handle. The error text is dereferenced only when the
    // check fails, that is, when there is one.
    EXPECT_FALSE(r.error) << *r.error;
    handle_ = std::move(r.outputs.at(0));
  }
  // Deletion is a call into the module, which is held by reference. The Module must therefore be
  // declared before the Live object, so that reverse destruction order runs this first. An object
  // owned by a Live must not also be deleted by the test, or this expectation fails.
  ~Live() { EXPECT_FALSE(m_.call(0, delete_id_, {handle_.get()}).error); }
  const mxArray* get() const { return handle_.get(); }
  // An array of the given size, every element a handle to this one object.
  Array repeated(std::vector<size_t> d) const {
    // A handle is one complex element, so both its real and its imaginary part are copied into
    // each position. With sizes {3, 1} the result is three equal handles to one object: good for
    // reading it three times, but not three objects to delete.
    std::vector<mwSize> sizes(d.begin(), d.end());
    Array a(mxCreateNumericArray(sizes.size(), sizes.data(), mxDOUBLE_CLASS, mxCOMPLEX));
    for (size_t i = 0; i < mxGetNumberOfElements(a.get()); ++i) {
      mxGetPr(a.get())[i] = mxGetPr(handle_.get())[0];
      mxGetPi(a.get())[i] = mxGetPi(handle_.get())[0];
    }
    return a;
  }

 private:
  const Module& m_;
  Array handle_;
  double delete_id_ = 0;
};

// ---- failed calls ----

struct Failure {
  // Becomes the suffix of the test's name through the generator at the instantiation, so it must
  // be unique in the table and use only letters, digits and underscores.
  const char* name;
  const char* module;
  // Held as a double because the ID is passed to the module as a numeric scalar.
  double id;
  int nlhs;
  // A function, not ready-made arrays: the table is built before a module is loaded, while many
  // cases need a handle to an object that exists only once the test runs.
  std::function<std::vector<Array>(const Live&)> args;
  // The complete expected error, compared for equality. It names both the kind of test that failed
  // and the argument, which is how a case shows which test came first.
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its output;
// without it, the raw bytes of the structure would be shown.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// The last dimension is 2 because the host drops trailing dimensions of one: 1 x 1 x 1 x 1 x 1
// would arrive as a plain 1 x 1 and fail no dimension test.
Array five_dims() { return doubles({1, 1, 1, 1, 2}, {1, 2}); }

// OmniLines_new with every argument 1 x 3 except those replaced.
std::vector<Array> nine(int k, Array a, int k2 = -1, Array a2 = nullptr) {
  // Positions count from 0 for xi, so 1 is k1 and 8 is v0. A negative k2 means that only one
  // argument is replaced. The common 1 x 3 shape lets a replacement break the shape, the class or
  // both against otherwise valid arguments.
  std::vector<Array> p;
  for (int i = 0; i < 9; ++i) p.push_back(doubles({1, 3}, {0.5, 0.6, 0.7}));
  p[static_cast<size_t>(k)] = std::move(a);
  if (k2 >= 0) p[static_cast<size_t>(k2)] = std::move(a2);
  return p;
}

// Many cases are wrong in two ways at once, so that the message reveals the order of the tests. In
// the first, "ab" is a 1 x 2 character array where a numeric scalar is wanted: it fails both shape
// and class, and the expected message is the one about dimension. Changing the order of tests in
// the binding changes these messages even though the calls still fail.
const Failure failures[] = {
    // Non-vectorised: shape (1 x 1) before class, arguments in declared order.
    {"scalar_shape_before_class", "sampler", sampler_ids::set_some_global_var, 0,
     [](const Live&) { return list_of(text("ab")); },
     "Error in dimension of argument newval"},
    {"scalar_class", "sampler", sampler_ids::set_some_global_var, 0,
     [](const Live&) { return list_of(cell(1, 1)); },
     "Expecting numeric scalar for argument newval"},
    {"scalar_sparse", "sampler", sampler_ids::set_some_global_var, 0,
     [](const Live&) { return list_of(sparse(scalar(2))); },
     "Expecting numeric scalar for argument newval"},
    {"scalar_int64", "sampler", sampler_ids::get_str, 1,
     [](const Live&) { return list_of(numeric(mxINT64_CLASS, {1, 1}, {1})); },
     "Expecting numeric scalar for argument idx"},
    {"this_before_newval", "sampler", sampler_ids::abc_set_jkl, 0,
     [](const Live&) { return list_of(scalar(1), doubles({1, 2})); },
     "Wrong pointer type, expecting abc * for argument THIS"},
    {"this_shape_first", "sampler", sampler_ids::abc_set_jkl, 0,
     [](const Live& h) { return list_of(h.repeated({1, 2}), cell(1, 1)); },
     "Error in dimension of argument THIS"},
    {"newval_after_this", "sampler", sampler_ids::abc_set_jkl, 0,
     [](const Live& h) { return list_of(copy(h.get()), cell(1, 2)); },
     "Error in dimension of argument newval"},
    {"delete_takes_one_handle", "sampler", sampler_ids::abc_delete, 0,
     [](const Live& h) { return list_of(h.repeated({1, 2})); }, "Error in dimension of argument THIS"},
    {"first_string_first", "sampler", sampler_ids::real_strcmp, 1,
     [](const Live&) { return list_of(scalar(5), scalar(5)); },
     "Expecting string for argument _arg1"},
    {"second_string", "sampler", sampler_ids::real_strcmp, 1,
     [](const Live&) { return list_of(text("a"), scalar(5)); },
     "Expecting string for argument _arg2"},
    {"distortion_last_argument", "meridian", meridian_ids::OmniLines_distortion, 0,
     [](const Live& h) { return list_of(copy(h.get()), scalar(1), scalar(1), scalar(1), cell(1, 1)); },
     "Expecting numeric scalar for argument my_d"},
    {"projective_shape", "meridian", meridian_ids::OmniLines_lift_projective, 0,
     [](const Live& h) {
       // u has the wrong shape and the cell after it the wrong class. Reporting u shows that the
       // arguments are tested in their declared order, not all shapes first and then all classes.
       return list_of(copy(h.get()), doubles({1, 2}), cell(1, 1), scalar(1), scalar(1), scalar(1));
     },
     "Error in dimension of argument u"},
    {"camera_file_name", "dioptre", dioptre_ids::CataCamera_new, 1,
     [](const Live&) { return list_of(scalar(5)); },
     "Expecting string for argument fileName"},
    {"camera_distortion_this_first", "dioptre", dioptre_ids::CataCamera_distortion, 0,
     [](const Live&) { return list_of(scalar(0), doubles({1, 2}), scalar(1), scalar(1), cell(1, 1)); },
     "Wrong pointer type, expecting CataCamera * for argument THIS"},
    // Vectorised: the first vectorised argument records the shape, later
    // ones must match it; shape before class.
    {"vector_shape_before_class", "sampler", sampler_ids::abc_jkl_plus, 1,
     [](const Live& h) { return list_of(h.repeated({1, 2}), numeric(mxSINGLE_CLASS, {1, 3})); },
     "Error in dimension of argument x"},
    {"vector_class", "sampler", sampler_ids::abc_jkl_plus, 1,
     [](const Live& h) { return list_of(h.repeated({1, 2}), numeric(mxSINGLE_CLASS, {1, 2})); },
     "Expecting numeric matrix for argument x"},
    {"vector_this_class_first", "sampler", sampler_ids::abc_jkl_plus, 1,
     [](const Live&) { return list_of(doubles({1, 2}), numeric(mxSINGLE_CLASS, {1, 3})); },
     "Wrong pointer type, expecting abc * for argument THIS"},
    {"vector_sparse_double", "sampler", sampler_ids::print_num, 1,
     [](const Live&) { return list_of(sparse(doubles({1, 2}, {1, 2}))); },
     "Expecting numeric matrix for argument num"},
    {"vector_logical", "sampler", sampler_ids::print_num, 1,
     [](const Live&) { return list_of(numeric(mxLOGICAL_CLASS, {1, 2})); },
     "Expecting numeric matrix for argument num"},
    {"characters_class", "sampler", sampler_ids::flip_case, 1,
     [](const Live&) { return list_of(doubles({1, 3})); },
     "Expecting string for argument c"},
    {"character_matrix_class", "sampler", sampler_ids::print_cmat, 1,
     [](const Live&) { return list_of(doubles({2, 2})); },
     "Expecting string for argument mat"},
    {"new_class_before_later_shape", "meridian", meridian_ids::OmniLines_new, 1,
     [](const Live&) {
       // k1 has the right shape but a refused class, and k2 the wrong shape. The error names k1,
       // so an argument passes both of its tests before the next one is looked at.
       return nine(1, numeric(mxINT64_CLASS, {1, 3}), 2, doubles({3, 1}));
     },
     "Expecting numeric matrix for argument k1"},
    {"new_shape_before_class", "meridian", meridian_ids::OmniLines_new, 1,
     [](const Live&) { return nine(1, numeric(mxSINGLE_CLASS, {1, 2})); },
     "Error in dimension of argument k1"},
    {"new_last_argument_shape", "meridian", meridian_ids::OmniLines_new, 1,
     [](const Live&) { return nine(8, doubles({3, 1})); }, "Error in dimension of argument v0"},
    {"new_last_argument_class", "meridian", meridian_ids::OmniLines_new, 1,
     [](const Live&) { return nine(8, cell(1, 1)); }, "Expecting numeric matrix for argument v0"},
    {"new_broadcast_first", "meridian", meridian_ids::OmniLines_new, 1,
     [](const Live&) {
       // With every argument 1 x 1 no vector shape is recorded, and v0 comes last as a single
       // uint64. Its class must still be refused although it would be broadcast.
       std::vector<Array> p;
       for (int k = 0; k < 8; ++k) p.push_back(scalar(1));
       p.push_back(numeric(mxUINT64_CLASS, {1, 1}));
       return p;
     },
     "Expecting numeric matrix for argument v0"},
    {"step_shape", "meridian", meridian_ids::OmniLines_stepNormalisedPlane, 1,
     [](const Live& h) { return list_of(h.repeated({1, 2}), doubles({1, 3})); },
     "Error in dimension of argument step_pix"},
    {"lift_broadcast_class_before_shape", "dioptre", dioptre_ids::CataCamera_lift_sphere, 3,
     [](const Live& h) { return list_of(copy(h.get()), cell(1, 1), doubles({1, 2})); },
     "Expecting numeric matrix for argument u"},
    {"lift_column_after_row", "dioptre", dioptre_ids::CataCamera_lift_sphere, 3,
     [](const Live& h) { return list_of(copy(h.get()), doubles({1, 3}), doubles({3, 1})); },
     "Error in dimension of argument v"},
    {"space2plane_last_class", "dioptre", dioptre_ids::CataCamera_space2plane, 8,
     [](const Live& h) {
       // A 2 x 2 x, a single value and a 2 x 2 z agree in shape under broadcasting, which leaves
       // the class of the last argument as the one thing to refuse.
       return list_of(copy(h.get()), doubles({2, 2}), scalar(1), numeric(mxINT64_CLASS, {2, 2}));
     },
     "Expecting numeric matrix for argument z"},
    // More than four dimensions in all.
    {"five_dimensions_number", "sampler", sampler_ids::print_num, 1,
     [](const Live&) { return list_of(five_dims()); },
     "Error in dimension of argument num"},
    {"five_dimensions_vectors", "sampler", sampler_ids::print_vec, 1,
     [](const Live&) { return list_of(doubles({2, 1, 1, 1, 2})); }, "Error in dimension of argument v"},
    {"five_dimensions_characters", "sampler", sampler_ids::flip_case, 1,
     [](const Live&) { return list_of(chars({1, 1, 1, 1, 2}, "ab")); }, "Error in dimension of argument c"},
    {"five_dimensions_handles", "sampler", sampler_ids::abc_get_jkl, 1,
     [](const Live& h) { return list_of(h.repeated({1, 1, 1, 1, 2})); },
     "Error in dimension of argument THIS"},
    {"five_dimensions_later_argument", "meridian", meridian_ids::OmniLines_stepNormalisedPlane, 1,
     [](const Live& h) { return list_of(copy(h.get()), five_dims()); },
     "Error in dimension of argument step_pix"},
    {"block_output_beyond_four", "dioptre", dioptre_ids::CataCamera_getV, 1,
     [](const Live& h) { return list_of(h.repeated({1, 1, 3})); }, "Error in dimension of argument THIS"},
    {"block_output_shape_before_class", "dioptre", dioptre_ids::CataCamera_getV, 1,
     [](const Live&) { return list_of(doubles({1, 1, 3})); }, "Error in dimension of argument THIS"},
};

class FailedCall : public ::testing::TestWithParam<Failure> {};

// Makes a valid object, runs the failing call beside it, then uses that object again. This checks
// the message and also that the failure left no output, no array and no printed text, and did not
// disturb objects that were already live.
TEST_P(FailedCall, ReportsTheFirstFailingTestAndLeavesNothing) {
  const Failure& f = GetParam();
  Module m(f.module);
  // Declared after the module, so it is destroyed first and its delete call still finds the module
  // loaded.
  Live before(m, f.module);
  // Kept in a local so that the inputs outlive the call. A handle among them is a copy or a
  // repetition of the one in `before`, and releasing such an array does not delete the object.
  const std::vector<Array> args = f.args(before);
  Result r = call(m, f.nlhs, f.id, args);
  // The error is optional, so a call that wrongly succeeds compares unequal to the message and
  // fails here too.
  EXPECT_EQ(r.error, f.message);
  for (const Array& o : r.outputs) EXPECT_EQ(o, nullptr);
  EXPECT_EQ(r.arrays_left, 0);
  EXPECT_EQ(r.out, "");  // no parameter line, no printed value
  EXPECT_EQ(r.window, "");
  // The object made before still answers, and is deleted by `before`.
  const std::string module = f.module;
  // The getter must belong to the class that Live created, with the sampler's as the default.
  // OmniLines is asked through stepNormalisedPlane, which takes a second argument, hence the extra
  // scalar pushed below.
  double getter = sampler_ids::abc_get_jkl;
  if (module == "dioptre") getter = dioptre_ids::CataCamera_getV;
  if (module == "meridian") getter = meridian_ids::OmniLines_stepNormalisedPlane;
  std::vector<const mxArray*> self{before.get()};
  Array step = scalar(1);
  if (module == "meridian") self.push_back(step.get());
  EXPECT_FALSE(call(m, 1, getter, self).error);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedCall, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- output shapes of the vectorised form ----

struct Shaped {
  const char* name;
  std::vector<size_t> in;
  // Selects how many leading dimensions make up one block. For print_vec the first dimension
  // belongs to the vector and the remaining ones count the passes; print_mat takes the first two.
  double id;  // print_num (no fixed dimensions), print_vec (1), print_mat (2)
  std::vector<size_t> out;
  int passes;  // lines printed per element of a block, times the passes
};

void PrintTo(const Shaped& s, std::ostream* os) { *os << s.name; }

// The three functions print one line per number, so the expected count is the product of the
// input's dimensions. For print_vec on 2 x 3 x 4 that is 12 passes of 2 lines, 24 in all;
// print_mat on 2 x 2 x 3 x 2 makes 6 passes of 4 lines, also 24. An input with a zero dimension
// makes no pass but still returns an output of its own shape.
const Shaped shaped[] = {
    {"single", {1, 1}, sampler_ids::print_num, {1, 1}, 1},
    {"row", {1, 3}, sampler_ids::print_num, {1, 3}, 3},
    {"column", {3, 1}, sampler_ids::print_num, {3, 1}, 3},
    {"empty", {0, 0}, sampler_ids::print_num, {0, 0}, 0},
    {"empty_row", {1, 0}, sampler_ids::print_num, {1, 0}, 0},
    {"pages", {1, 1, 3}, sampler_ids::print_num, {1, 1, 3}, 3},
    {"four_dimensions", {2, 3, 4, 5}, sampler_ids::print_num, {2, 3, 4, 5}, 120},
    {"vectors_in_columns", {4, 5}, sampler_ids::print_vec, {4, 5}, 20},
    {"one_vector", {4, 1}, sampler_ids::print_vec, {4, 1}, 4},
    {"row_of_vectors_of_one", {1, 5}, sampler_ids::print_vec, {1, 5}, 5},
    {"vectors_in_pages", {2, 3, 4}, sampler_ids::print_vec, {2, 3, 4}, 24},
    {"vectors_three_deep", {2, 1, 2, 3}, sampler_ids::print_vec, {2, 1, 2, 3}, 12},
    {"one_matrix", {2, 3}, sampler_ids::print_mat, {2, 3}, 6},
    {"matrices_in_pages", {2, 2, 3}, sampler_ids::print_mat, {2, 2, 3}, 12},
    {"matrices_two_deep", {2, 2, 3, 2}, sampler_ids::print_mat, {2, 2, 3, 2}, 24},
};

class OutputShape : public ::testing::TestWithParam<Shaped> {};

TEST_P(OutputShape, FixedDimensionsThenTheVectorShape) {
  const Shaped& s = GetParam();
  Module m("sampler");
  std::vector<double> values;
  // Starting from 1 gives the product of the dimensions; a single zero among them brings it to 0,
  // and then no values are made.
  size_t n = 1;
  for (size_t d : s.in) n *= d;
  // Distinct values -3, -2.5, -2 and so on, so that an element returned in the wrong place would
  // be noticed.
  for (size_t i = 0; i < n; ++i) values.push_back(0.5 * static_cast<double>(i) - 3);
  Result r = call(m, 1, s.id, list_of(doubles(s.in, values)));
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(dims(r[0]), s.out);
  EXPECT_EQ(reals(r[0]), values);  // halves are exact floats
  size_t lines = 0;
  // The comparison adds 1 for each newline and 0 otherwise.
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<size_t>(s.passes));
  EXPECT_EQ(r.arrays_left, 0);
}

INSTANTIATE_TEST_SUITE_P(Sampler, OutputShape, ::testing::ValuesIn(shaped),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks which elements reach each pass, which a line count cannot show. A printed line holds the
// index within the vector and then the value: pass 2, k = 1 is element 4 * 2 + 1 = 9, so its line
// is "1 9". Taking rows in place of columns would give other values.
TEST(Skeleton, VectorsOfAFourByFiveMatrixAreItsColumns) {
  Module m("sampler");
  std::vector<double> values;
  for (int i = 0; i < 20; ++i) values.push_back(i);
  Result r = call(m, 1, sampler_ids::print_vec, list_of(doubles({4, 5}, values)));
  ASSERT_FALSE(r.error);
  std::string expected;
  for (int pass = 0; pass < 5; ++pass)
    for (int k = 0; k < 4; ++k) expected += std::to_string(k) + " " + std::to_string(4 * pass + k) + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Skeleton, BlockOutputsKeepTheirFixedDimensions) {
  Module m("dioptre");
  Live camera(m, "dioptre");
  struct Case {
    std::vector<size_t> handles, out;
  };
  // The fixed 1 x 11 comes first and the shape of the handles follows. Handles of 3 x 1 give 1 x
  // 11 x 3 x 1, whose trailing one is dropped; for 1 x 3 the one stands in the middle and stays,
  // giving 1 x 11 x 1 x 3. That fills the four dimensions allowed, which is why handles of 1 x 1 x
  // 3 are refused in the table of failures.
  for (const Case& c : {Case{{1, 1}, {1, 11}}, Case{{3, 1}, {1, 11, 3}}, Case{{1, 3}, {1, 11, 1, 3}},
                        Case{{2, 2}, {1, 11, 2, 2}}}) {
    Array h = camera.repeated(c.handles);
    Result r = call(m, 1, dioptre_ids::CataCamera_getV, std::vector<const mxArray*>{h.get()});
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(dims(r[0]), c.out);
    const std::vector<double> v = reals(r[0]);
    ASSERT_EQ(v.size() % 11, 0u);
    // The handles all name the same camera, so each later block of 11 must repeat the first:
    // element 13 is compared with element 2. An error in the step between blocks would shift the
    // values.
    for (size_t i = 11; i < v.size(); ++i) EXPECT_EQ(v[i], v[i % 11]);  // one block per handle
    EXPECT_EQ(v[0], 0.8);  // xi of the calibration file
  }
}

// ---- broadcasting ----

TEST(Skeleton, BroadcastsConvertedSingleValues) {
  Module m("sampler");
  Live a(m, "sampler"), b(m, "sampler"), c(m, "sampler");
  // The objects get the values 1, 2 and 3 in the order a, b, c; the sums below rest on these.
  int k = 1;
  for (const Live* o : {&a, &b, &c})
    ASSERT_FALSE(call(m, 0, sampler_ids::abc_set_jkl, list_of(copy(o->get()), scalar(k++))).error);
  // Built by hand since it needs three different handles, where repeated() would give the same one
  // three times.
  Array three(mxCreateNumericArray(2, std::vector<mwSize>{1, 3}.data(), mxDOUBLE_CLASS, mxCOMPLEX));
  int i = 0;
  for (const Live* o : {&a, &b, &c}) {
    mxGetPr(three.get())[i] = mxGetPr(o->get())[0];
    // The index advances only in this second line, so that both parts of a handle land in the same
    // element.
    mxGetPi(three.get())[i++] = mxGetPi(o->get())[0];
  }
  // A broadcast x of an integer class, converted once and used for every object.
  Result r = call(m, 1, sampler_ids::abc_jkl_plus,
                  list_of(copy(three.get()), numeric(mxINT8_CLASS, {1, 1}, {-10})));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, 3}));
  // The objects hold 1, 2 and 3, and the single -10 is added to each: -9, -8, -7.
  EXPECT_EQ(reals(r[0]), (std::vector<double>{-9, -8, -7}));
  // A broadcast object with a vectorised x of another integer class.
  r = call(m, 1, sampler_ids::abc_jkl_plus,
           list_of(copy(b.get()), numeric(mxUINT16_CLASS, {3, 1}, {1, 2, 65535})));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{3, 1}));
  // b holds 2, so 1 and 2 give 3 and 4. The uint16 value 65535 is read as a signed 16-bit number,
  // -1, and gives 1.
  EXPECT_EQ(reals(r[0]), (std::vector<double>{3, 4, 1}));
  // Everything single: one pass, a 1 x 1 result.
  r = call(m, 1, sampler_ids::abc_jkl_plus,
           list_of(copy(c.get()), numeric(mxUINT8_CLASS, {1, 1}, {200})));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(dims(r[0]), (std::vector<size_t>{1, 1}));
  // c holds 3, and the uint8 value 200 is read as signed: 200 - 256 = -56.
  EXPECT_EQ(reals(r[0]), std::vector<double>{3 - 56});
}

TEST(Skeleton, VectorisedConstructorMakesOneObjectPerElement) {
  Module m("meridian");
  // xi as a broadcast int32, gamma1 a 1 x 2 row of doubles.
  std::vector<Array> p;
  // gamma1 is the only argument with more than one element, so it alone sets the 1 x 2 shape of
  // the result. The other eight, of whatever accepted class, are used for both objects.
  p.push_back(numeric(mxINT32_CLASS, {1, 1}, {1}));
  for (int k = 0; k < 4; ++k) p.push_back(scalar(0));
  p.push_back(doubles({1, 2}, {300, 600}));
  for (double v : {300.0, 320.0, 240.0}) p.push_back(scalar(v));
  Result r = call(m, 1, meridian_ids::OmniLines_new, p);
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_EQ(dims(r[0]), (std::vector<size_t>{1, 2}));
  // The imaginary part is the same for both objects and the real part differs, so it is the real
  // part that tells them apart. The loop below rebuilds single handles from the two parts.
  EXPECT_EQ(imags(r[0]), (std::vector<double>{481256, 481256}));
  EXPECT_NE(reals(r[0])[0], reals(r[0])[1]);
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, 4u);  // a parameter line and "No distortion!!!" for each
  // Both objects answer, and each is deleted once.
  Result steps = call(m, 1, meridian_ids::OmniLines_stepNormalisedPlane,
                      list_of(copy(r[0]), doubles({1, 2}, {300, 600})));
  ASSERT_FALSE(steps.error) << *steps.error;
  EXPECT_EQ(reals(steps[0]).size(), 2u);
  // The objects were made without a Live holder, so the test has to delete them itself. Each is
  // handed over as a 1 x 1 handle, and the message it prints shows that its own destructor ran.
  for (size_t i = 0; i < 2; ++i) {
    Array one = complex_scalar(reals(r[0])[i], 481256);
    Result d = m.call(0, meridian_ids::OmniLines_delete, {one.get()});
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.out, "Destroying class OmniLines!\n");
  }
}

// ---- characters and strings ----

struct Flip {
  const char* name;
  std::vector<size_t> dims;
  // Both are listed down the columns and share the one shape: the 2 x 2 "aCbD" has the rows "ab"
  // and "CD".
  std::string in, out;  // column-major
};

void PrintTo(const Flip& f, std::ostream* os) { *os << f.name; }

const Flip flips[] = {
    {"column_arrives_whole", {3, 1}, "aBc", "AbC"},
    {"matrix", {2, 2}, "aCbD", "AcBd"},
    {"pages", {1, 2, 2}, "xYzW", "XyZw"},
    {"empty", {0, 0}, "", ""},
};

class CharacterArgument : public ::testing::TestWithParam<Flip> {};

// Characters are taken one per element whatever the shape, so a 3 x 1 column comes back whole. A
// string argument of the same shape would deliver just its first character, as the string cases
// further down show.
TEST_P(CharacterArgument, EveryElementArrives) {
  const Flip& f = GetParam();
  Module m("sampler");
  Result r = call(m, 1, sampler_ids::flip_case, list_of(chars(f.dims, f.in)));
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_TRUE(mxIsChar(r[0]));
  EXPECT_EQ(dims(r[0]), f.dims);
  EXPECT_EQ(string_of(r[0]), f.out);
}

INSTANTIATE_TEST_SUITE_P(Sampler, CharacterArgument, ::testing::ValuesIn(flips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Skeleton, CharactersComeBackSignExtendedIntoTheHostsUnits) {
  // The expected units below are written as 16-bit values; with another width the sign extension
  // would give other numbers.
  static_assert(sizeof(mxChar) == 2, "the platform's character unit is 16 bits");
  Module m("sampler");
  // The literal is split because a hex escape takes as many hex digits as follow it: in one piece,
  // the A would be read as part of the escape.
  Array in = chars({1, 3}, "\xE9" "A\x7F");
  Result r = call(m, 1, sampler_ids::flip_case, std::vector<const mxArray*>{in.get()});
  ASSERT_FALSE(r.error);
  const auto* units = static_cast<const mxChar*>(mxGetData(r[0]));
  // The byte 0xE9 is -23 as a signed char, and widened to 16 bits with its sign it becomes 0xFFE9.
  // The letter A (0x41) comes back as a (0x61), and 0x7F has no sign bit to extend.
  EXPECT_EQ(units[0], 0xFFE9);
  EXPECT_EQ(units[1], 0x0061);
  EXPECT_EQ(units[2], 0x007F);
}

struct Text {
  const char* name;
  std::vector<size_t> dims;
  std::string column_major;
  std::string printed;
};

void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

// A string is the first (column count) characters, column-major.
const Text texts[] = {
    {"row", {1, 2}, "hi", "hi\n"},
    {"two_rows", {2, 3}, "adbecf", "adb\n"},
    {"column", {3, 1}, "xyz", "x\n"},
    {"empty", {0, 0}, "", "\n"},
    {"pages", {2, 1, 2}, "abcd", "ab\n"},
};

class StringArgument : public ::testing::TestWithParam<Text> {};

// The length comes from the column count while the characters are read down the columns. The 2 x 3
// "adbecf" has the rows "abc" and "def", yet prints "adb". For more than two dimensions the
// columns are the product of all but the first, so 2 x 1 x 2 counts two and prints "ab". An array
// without columns prints an empty line.
TEST_P(StringArgument, ArrivesAsItsFirstColumnCountCharacters) {
  const Text& t = GetParam();
  Module m("sampler");
  Result r = call(m, 0, sampler_ids::print_str, list_of(chars(t.dims, t.column_major)));
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.out, t.printed);
  EXPECT_EQ(r.arrays_left, 0);
}

INSTANTIATE_TEST_SUITE_P(Sampler, StringArgument, ::testing::ValuesIn(texts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- declarations beyond the modules' own ----

namespace probe {
using namespace binding;

// A number per element beside a vector per element.
constexpr auto scaled = vectorised(
    "scaled", args(number("x"), number<float, 1>("v")), results(values<float>()),
    [](double x, block<float> v, float* out) { *out = static_cast<float>(x) * v.data[v.rows - 1]; });

// A vector per element handed back, beside a number per element.
constexpr auto shifted = vectorised(
    "shifted", args(number("x"), number<float, 1>("v")), results(like<float, 1>()),
    [](double x, block<float> v, float* out) {
      // Writes one output row for each row of v, which is the size that like<float, 1> takes from
      // the argument. v may be the same vector for many elements, so it is only read.
      for (std::size_t k = 0; k < v.rows; ++k) out[k] = v.data[k] + static_cast<float>(x);
    });

}  // namespace probe

// Calls a declaration directly, without the gateway or a table. A refused argument therefore
// arrives as binding::call_error and its text is returned; an exception of another type passes
// through to the test.
template <class Declaration>
std::optional<std::string> run(const Declaration& d, int nlhs, std::vector<Array>& outputs,
                               const std::vector<const mxArray*>& args) {
  // The declaration expects the function ID in front of its arguments, so a scalar fills that
  // place. Its value chooses nothing here, since the declaration is already given.
  Array id = scalar(0);
  std::vector<const mxArray*> prhs{id.get()};
  prhs.insert(prhs.end(), args.begin(), args.end());
  // There is one slot even when no output is asked for, because the host's calling convention lets
  // a function write its first output in that case.
  std::vector<mxArray*> plhs(static_cast<size_t>(nlhs > 1 ? nlhs : 1), nullptr);
  std::optional<std::string> error;
  try {
    d(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  } catch (const binding::call_error& e) {
    error = e.what();
  }
  // Takes ownership of every slot, after a failure as well. The tests can then see that a slot
  // stayed null, and an array that was made is still released.
  for (mxArray* a : plhs) outputs.emplace_back(a);
  return error;
}

TEST(Skeleton, VectorDimensionsMustFitBesideFixedOnes) {
  // x brings four vector dimensions; v has one fixed dimension, so in all five.
  Array x = doubles({1, 2, 3, 4});
  Array v = numeric(mxINT8_CLASS, {5, 1, 2, 3});
  // Counted once the inputs exist, so that an equal count after the refusal means that the call
  // left no array behind.
  const long before = mxPlatformLiveArrays();
  std::vector<Array> outputs;
  EXPECT_EQ(run(probe::scaled, 1, outputs, {x.get(), v.get()}), "Error in dimension of argument v");
  EXPECT_EQ(outputs.at(0), nullptr);
  EXPECT_EQ(mxPlatformLiveArrays(), before);
  // The same vector shape without the fixed dimension fits.
  Array x3 = doubles({1, 2, 3}, {1, 2, 3, 4, 5, 6});
  // Holds 5 * 1 * 2 * 3 = 30 values, all 2. Behind the fixed 5, its vector shape 1 x 2 x 3 equals
  // that of x3, and each result is x times the last row of its vector, which gives 2 to 12.
  Array v3 = numeric(mxINT8_CLASS, {5, 1, 2, 3}, std::vector<double>(30, 2));
  outputs.clear();
  EXPECT_EQ(run(probe::scaled, 1, outputs, {x3.get(), v3.get()}), std::nullopt);
  EXPECT_EQ(dims(outputs.at(0).get()), (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(reals(outputs.at(0).get()), (std::vector<double>{2, 4, 6, 8, 10, 12}));
}

// Both inputs fit within four dimensions here; it is the output that would need 5 x 1 x 2 x 3 x 4.
// The error names x, the argument that brings the vector dimensions.
TEST(Skeleton, OutputWithTheFixedDimensionsOfABroadcastArgument) {
  // v is one vector for every element; its output gets 1 + the vector dimensions.
  Array x = doubles({1, 2, 3, 4});
  Array v = numeric(mxINT8_CLASS, {5, 1});
  std::vector<Array> outputs;
  EXPECT_EQ(run(probe::shifted, 1, outputs, {x.get(), v.get()}), "Error in dimension of argument x");
  EXPECT_EQ(outputs.at(0), nullptr);
  Array x3 = doubles({1, 2, 3}, {0, 10, 20, 30, 40, 50});
  Array v2 = numeric(mxINT8_CLASS, {2, 1}, {1, 2});
  outputs.clear();
  EXPECT_EQ(run(probe::shifted, 1, outputs, {x3.get(), v2.get()}), std::nullopt);
  EXPECT_EQ(dims(outputs.at(0).get()), (std::vector<size_t>{2, 1, 2, 3}));
  // The one vector (1, 2) is shifted by each x in turn: x = 10 gives 11 and 12, the second column
  // of the output.
  EXPECT_EQ(reals(outputs.at(0).get()),
            (std::vector<double>{1, 2, 11, 12, 21, 22, 31, 32, 41, 42, 51, 52}));
}

// ---- operations that throw ----

namespace probe {

// Counts its live instances.
struct counted {
  static int alive;
  counted() { ++alive; }
  ~counted() { --alive; }
  counted(const counted&) = delete;
  counted& operator=(const counted&) = delete;
};
int counted::alive = 0;

// A type of its own, handed to the gateway as a template argument, so that its text is reported as
// the error message in place of a general one.
struct refused_value : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace probe

// Must stand before the declarations below that use the class. The name appears in error messages,
// and type_code is the number that a handle of this class carries as its imaginary part.
template <>
struct binding::class_info<probe::counted> {
  static constexpr const char* name = "counted";
  static constexpr unsigned type_code = 123456;
};

namespace probe {

// One object per element; a negative element runs out of memory, a zero one
// is refused with an error of the module's own.
constexpr auto counted_new =
    vectorised("counted_new", args(number("n")), results(objects<counted>()),
               [](double n, std::unique_ptr<counted>* made) {
                 // Both throws come before the object of this element is made, while those of
                 // earlier elements already exist. Releasing them falls to the binding, which is
                 // what the test of exceptions checks.
                 if (n < 0) throw std::bad_alloc();
                 if (n == 0) throw refused_value("Zero is refused");
                 *made = std::make_unique<counted>();
               });
constexpr auto counted_delete = destructor<counted>("counted_delete");
// A numeric result whose output exists before the operation runs.
constexpr auto counted_one = once("counted_one", args(number("n")), [](double n) {
  // The exception leaves an operation that returns a plain value, so here there is an output array
  // to give up and no object.
  if (n < 0) throw std::bad_alloc();
  return n;
});

// The IDs 0, 1 and 2 are the ones passed to gateway_call below. A new row must stand at the index
// equal to its ID, or the assertion stops the build.
constexpr Row table[] = {{0, entry<counted_new>}, {1, entry<counted_delete>}, {2, entry<counted_one>}};
static_assert(rows_at_their_ids(table, 3), "row k of the table is function ID k");

}  // namespace probe

// Sends one argument through the whole gateway, where exceptions of the operation are turned into
// the host's error. run() above skips that step, so tests of exceptions have to come this way.
Result gateway_call(int nlhs, double id, const mxArray* arg) {
  Array id_array = scalar(id);
  const mxArray* prhs[2] = {id_array.get(), arg};
  mxArray* plhs[1] = {nullptr};
  Result r;
  // Taken after the ID scalar is made, so that scalar, still alive at the second count, does not
  // appear in the difference.
  const long before = mxPlatformLiveArrays();
  try {
    binding::gateway<probe::refused_value>("probe", probe::table, nlhs, plhs, 2, prhs);
  } catch (const MexError& e) {
    r.error = e.message;
  }
  r.outputs.emplace_back(plhs[0]);
  // An output that was returned is the caller's and is subtracted. After a failure plhs[0] is null
  // and nothing is taken off, so any array still alive shows up in the count.
  r.arrays_left = mxPlatformLiveArrays() - before - (plhs[0] ? 1 : 0);
  return r;
}

TEST(Skeleton, ExceptionsOfTheOperationLeaveNoObjectAndNoOutput) {
  struct Case {
    std::vector<double> n;
    const char* message;
  };
  // In the first case two objects exist when the third element throws, in the second case one, in
  // the last none. Together they cover undoing several objects, one, and nothing at all, with both
  // kinds of exception.
  for (const Case& c : {Case{{1, 2, -1, 4}, "Out of memory"}, Case{{1, 0}, "Zero is refused"},
                        Case{{-1}, "Out of memory"}}) {
    Array n = doubles({1, c.n.size()}, c.n);
    Result r = gateway_call(1, 0, n.get());
    EXPECT_EQ(r.error, c.message);
    EXPECT_EQ(r[0], nullptr);
    EXPECT_EQ(r.arrays_left, 0);
    EXPECT_EQ(probe::counted::alive, 0);
    // Looks at the register of live handles as well as the instance count: an entry left there
    // would make a handle to a destroyed object look valid.
    EXPECT_TRUE(binding::live_objects<probe::counted>().empty());
  }
  Array minus = scalar(-1);
  Result r = gateway_call(1, 2, minus.get());
  EXPECT_EQ(r.error, "Out of memory");
  EXPECT_EQ(r[0], nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

TEST(Skeleton, VectorisedConstructorRegistersEveryObject) {
  Array n = doubles({3, 1}, {1, 2, 3});
  Result r = gateway_call(1, 0, n.get());
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(probe::counted::alive, 3);
  binding::handle_word words[3];
  // Reads the three handles back into words and checks them against the class's type code; three
  // separate deletions follow from these.
  ASSERT_EQ(binding::_get_pointer(words, r[0], 123456), 1);
  EXPECT_EQ(binding::live_objects<probe::counted>().size(), 3u);
  for (binding::handle_word a : words) {
    EXPECT_TRUE(binding::is_live<probe::counted>(a));
    Array one = complex_scalar(0, 123456);
    // Builds the handle of one object: the scalar starts with a zero real part, and the object's
    // word is then written into it.
    binding::_put_pointer(one.get(), &a, 123456.0);
    EXPECT_FALSE(gateway_call(0, 1, one.get()).error);
    EXPECT_FALSE(binding::is_live<probe::counted>(a));
    // The same handle a second time is refused by name, with no second destructor run. The check
    // against the live objects must come before the word is used as a pointer.
    EXPECT_EQ(gateway_call(0, 1, one.get()).error, "Invalid or deleted counted object for argument THIS");
  }
  EXPECT_EQ(probe::counted::alive, 0);
}

// ---- what a module's declarations must satisfy to build (checked when
// this file compiles) ----

TEST(Skeleton, TableRowsStandAtTheirIDs) {
  using binding::Row;
  using binding::rows_at_their_ids;
  // The entries can be null because only the IDs are compared and no row is called. All the checks
  // in this test happen during compilation, so a broken rule stops the build and not the run.
  constexpr Row in_order[] = {{0, nullptr}, {1, nullptr}};
  constexpr Row swapped[] = {{1, nullptr}, {0, nullptr}};
  constexpr Row doubled[] = {{0, nullptr}, {0, nullptr}};
  static_assert(rows_at_their_ids(in_order, 2), "every row at its ID");
  static_assert(!rows_at_their_ids(in_order, 3), "a row missing at the end");
  static_assert(!rows_at_their_ids(in_order, 1), "a row beyond the IDs");
  static_assert(!rows_at_their_ids(swapped, 2), "rows out of place");
  static_assert(!rows_at_their_ids(doubled, 2), "an ID twice");
}

TEST(Skeleton, BlockFormsTakeAnObjectThenPlainDoubles) {
  using namespace binding;
  using object = object_arg<probe::counted>;
  // The traits look at the types of the arguments alone. The number after the element type is the
  // count of fixed dimensions, so <double, 0> is one number per element and <double, 1> a vector,
  // which this form does not take.
  static_assert(block_arguments<object>::value, "the object alone");
  static_assert(block_arguments<object, number_arg<double, 0>, number_arg<double, 0>>::value,
                "the object, then doubles");
  static_assert(!block_arguments<>::value, "no object");
  static_assert(!block_arguments<number_arg<double, 0>, object>::value, "the object not first");
  static_assert(!block_arguments<object, object>::value, "a second object");
  static_assert(!block_arguments<object, number_arg<float, 0>>::value, "floats");
  static_assert(!block_arguments<object, number_arg<double, 1>>::value, "vectors");
  static_assert(!block_arguments<object, char_arg<0>>::value, "characters");
}

// ---- the block form without an object ----

namespace probe {

// a * scale + b over the whole call, with the count and the strides it was
// handed written into its second output's first elements.
constexpr auto affine = binding::vectorised_block(
    "affine",
    binding::args(binding::number("a"), binding::per_call(binding::number("scale")),
                  binding::number("b"), binding::per_call(binding::whole_text("unit"))),
    binding::results(binding::values(), binding::values()),
    [](std::size_t n, binding::column<double> a, double scale, binding::column<double> b,
       const std::string& unit, double* out, double* seen) {
      // Runs after the binding has tested the arguments and with the output memory already in
      // hand. Failing here therefore also shows that outputs which exist are given up.
      if (unit != "px") binding::fail("Expecting px for argument unit");
      // The second output is cleared in full first, so that its elements beyond the three written
      // below have a defined value.
      for (std::size_t i = 0; i < n; ++i) out[i] = a[i] * scale + b[i], seen[i] = 0;
      // Needs three elements to write into, hence the condition. For five values of a and a single
      // b, the second output begins 5, 1, 0.
      if (n >= 3) seen[0] = static_cast<double>(n), seen[1] = a.stride, seen[2] = b.stride;
    });

}  // namespace probe

// The numbers broadcast as in the vectorised form, into one call of the
// operation on every element; a single value comes with stride 0, and
// numbers of other classes are converted first. Per-call arguments are one
// value, tested as in the non-vectorised form.
TEST(Skeleton, BlockFormWithoutAnObjectBroadcastsInOneCall) {
  struct Case {
    std::vector<size_t> a_dims, b_dims, out_dims;
    // For a and then b: 1 when there is a value for each element, 0 when one value serves them
    // all. A stride of 0 lets the operation index a single value like a full column.
    double strides[2];
  };
  for (const Case& c : {Case{{2, 3}, {1, 1}, {2, 3}, {1, 0}}, Case{{1, 1}, {1, 1, 4}, {1, 1, 4}, {0, 1}},
                        Case{{3, 1}, {3, 1}, {3, 1}, {1, 1}}, Case{{1, 1, 1, 5}, {1, 1}, {1, 1, 1, 5}, {1, 0}}}) {
    std::size_t n = 1;
    for (size_t d : c.out_dims) n *= d;
    Array a = fixtures::ramp(c.a_dims, 1, 1);
    // The number of elements is the product of up to three dimensions, as much as the cases above
    // need: 1 x 1 x 4 gives 4. A case with a four-dimensional b would need the product extended.
    Array b = numeric(mxUINT8_CLASS, c.b_dims, std::vector<double>(c.b_dims[0] * c.b_dims[1] * (c.b_dims.size() > 2 ? c.b_dims[2] : 1), 200));
    Array scale = scalar(2);
    Array unit = text("px");
    std::vector<Array> outputs;
    ASSERT_EQ(run(probe::affine, 2, outputs, {a.get(), scale.get(), b.get(), unit.get()}), std::nullopt);
    EXPECT_EQ(dims(outputs.at(0).get()), c.out_dims);
    const std::vector<double> out = reals(outputs.at(0).get()), seen = reals(outputs.at(1).get());
    const std::vector<double> a_values = reals(a.get());
    for (std::size_t i = 0; i < n; ++i) {
      // Repeats the broadcast on the test's side: a single a stands for every element. With a = 3,
      // the expected result is 3 * 2 - 56 = -50.
      const double ai = a_values.size() == 1 ? a_values[0] : a_values[i];
      // uint8 200 as the specified modules read it: -56.
      EXPECT_EQ(out[i], ai * 2 - 56);
    }
    // The same limit as in the operation, since a shorter output holds no count or strides to
    // compare.
    if (n >= 3) {
      EXPECT_EQ(seen[0], n);
      EXPECT_EQ(seen[1], c.strides[0]);
      EXPECT_EQ(seen[2], c.strides[1]);
    }
  }
}

TEST(Skeleton, BlockFormWithoutAnObjectTestsEveryArgumentFirst) {
  Array row = doubles({1, 3}, {1, 2, 3}), column = doubles({3, 1}, {1, 2, 3}), one = scalar(1);
  Array px = text("px"), cm = text("cm"), letters = text("ab");
  struct Case {
    std::vector<const mxArray*> args;
    const char* message;
  };
  const long before = mxPlatformLiveArrays();
  // The first five calls are refused by the argument tests. In the third, "ab" is wrong for scale
  // in both shape and class, and the shape is reported; in the fourth, the class of a is reported
  // before its shape can clash with b. The last call passes all of these tests and is refused by
  // the operation itself, so its two outputs must be released again.
  for (const Case& c : {Case{{row.get(), one.get(), column.get(), px.get()}, "Error in dimension of argument b"},
                        Case{{row.get(), row.get(), row.get(), px.get()}, "Error in dimension of argument scale"},
                        Case{{row.get(), letters.get(), row.get(), px.get()}, "Error in dimension of argument scale"},
                        Case{{letters.get(), one.get(), row.get(), px.get()}, "Expecting numeric matrix for argument a"},
                        Case{{row.get(), one.get(), row.get(), one.get()}, "Expecting string for argument unit"},
                        Case{{row.get(), one.get(), row.get(), cm.get()}, "Expecting px for argument unit"}}) {
    std::vector<Array> outputs;
    EXPECT_EQ(run(probe::affine, 2, outputs, c.args), c.message);
    EXPECT_EQ(outputs.at(0), nullptr);
    EXPECT_EQ(outputs.at(1), nullptr);
    EXPECT_EQ(mxPlatformLiveArrays(), before);
  }
}

TEST(Skeleton, BlockFormsWithoutAnObjectTakeNumbersAndPerCallValues) {
  using namespace binding;
  // Judges one argument at a time, where block_arguments above judges a whole list. Floats are
  // accepted here although the form with an object refuses them.
  static_assert(block_kind<number_arg<double, 0>>::value, "doubles");
  static_assert(block_kind<number_arg<float, 0>>::value, "floats");
  static_assert(block_kind<per_call_arg<number_arg<double, 0>>>::value, "a number per call");
  static_assert(block_kind<per_call_arg<string_arg>>::value, "a text per call");
  static_assert(!block_kind<number_arg<double, 1>>::value, "vectors");
  static_assert(!block_kind<char_arg<0>>::value, "characters");
  static_assert(!block_kind<object_arg<probe::counted>>::value, "an object");
  // A text has no value per element, so it is accepted only when wrapped in per_call, as `unit` is
  // in the declaration of affine.
  static_assert(!block_kind<string_arg>::value, "a text not declared per call");
}
