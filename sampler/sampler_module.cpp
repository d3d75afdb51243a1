// Module sampler: every argument kind of the binding layer on a small library.
#include "gateway.h"
#include "sampler_ids.h"
#include "sampler_library.h"

// Publishes the small library's functions, its global variable and class abc as a table of
// callable rows. Each wrapper joins a name, argument descriptions and a callable; entry turns it
// into a row function, and module_gateway passes the table with MATLAB's argument lists to
// gateway. The specialization stands ahead of the wrappers because it must be declared before
// anything instantiates it.
template <>
struct binding::class_info<abc> {
  static constexpr const char* name = "abc";
  static constexpr unsigned type_code = 301728;
};

namespace sampler_module {
using namespace binding;
namespace id = sampler_ids;

constexpr auto _wrap_get_some_global_var =
    once("get_some_global_var", args(), [] { return some_global_var; });

constexpr auto _wrap_set_some_global_var = once(
    "set_some_global_var", args(number<float>("newval")), [](float v) { some_global_var = v; });

constexpr auto _wrap_flip_case =
    vectorised("flip_case", args(characters("c")), results(like<char, 0>()),
               [](char c, char* out) { *out = flip_case(c); });

// Indices 0 and 1 select a message; from 2 upwards the library answers with its "Illegal index"
// text.
constexpr auto _wrap_get_str = once("get_str", args(number<unsigned>("idx")), &get_str);

constexpr auto _wrap_print_cmat =
    vectorised("print_cmat", args(characters<2>("mat")), results(like<char, 0>()),
               [](block<char> mat, char* out) {
                 print_cmat(mat.data, static_cast<unsigned>(mat.rows), static_cast<unsigned>(mat.cols), out);
               });

// The library computes i + j * m, column-major like MATLAB's storage, so the block passes without
// reordering: in a 2 x 3 matrix, element (1,2) is at 5.
constexpr auto _wrap_print_mat =
    vectorised("print_mat", args(number<float, 2>("mat")), results(like<float, 0>()),
               [](block<float> mat, float* out) {
                 print_mat(mat.data, static_cast<unsigned>(mat.rows), static_cast<unsigned>(mat.cols), out);
               });

// print_num returns its argument, so one call both prints the number and supplies the result.
constexpr auto _wrap_print_num =
    vectorised("print_num", args(number<float>("num")), results(values<float>()),
               [](float num, float* out) { *out = print_num(num); });

constexpr auto _wrap_print_str = once("print_str", args(text("str")), &print_str);

constexpr auto _wrap_print_vec =
    vectorised("print_vec", args(number<float, 1>("v")), results(like<float, 0>()),
               [](block<float> v, float* out) { print_vec(v.data, static_cast<unsigned>(v.rows), out); });

// Only the sign of the result carries meaning, as with strcmp; the magnitude isn't specified.
constexpr auto _wrap_real_strcmp =
    once("real_strcmp", args(text("_arg1"), text("_arg2")), &real_strcmp);

constexpr auto _wrap_abc_delete = destructor<abc>("abc_delete");

// ghi is static, so no object is passed and a value set through abc_set_ghi is seen by all abc
// objects.
constexpr auto _wrap_abc_get_ghi = once("abc_get_ghi", args(), [] { return abc::ghi; });

constexpr auto _wrap_abc_set_ghi =
    once("abc_set_ghi", args(number<float>("newval")), [](float v) { abc::ghi = v; });

constexpr auto _wrap_abc_get_jkl =
    vectorised("abc_get_jkl", args(self<abc>()), results(values<float>()),
               [](const abc* object, float* out) { *out = object->jkl; });

// Takes the object by non-const pointer because it changes it, unlike the reading wrappers around
// it.
constexpr auto _wrap_abc_set_jkl = once("abc_set_jkl", args(self<abc>(), number<float>("newval")),
                                        [](abc* object, float v) { object->jkl = v; });

constexpr auto _wrap_abc_jkl_plus =
    vectorised("abc_jkl_plus", args(self<abc>(), number<float>("x")), results(values<float>()),
               [](const abc* object, float x, float* out) { *out = object->jkl_plus(x); });

// Returning a unique_ptr hands ownership to the binding layer. jkl starts at 0.
constexpr auto _wrap_abc_new = once("abc_new", args(), [] { return std::make_unique<abc>(); });

constexpr Row wrappers[] = {
    {id::get_some_global_var, entry<_wrap_get_some_global_var>},
    {id::set_some_global_var, entry<_wrap_set_some_global_var>},
    {id::flip_case, entry<_wrap_flip_case>},
    {id::get_str, entry<_wrap_get_str>},
    {id::print_cmat, entry<_wrap_print_cmat>},
    {id::print_mat, entry<_wrap_print_mat>},
    {id::print_num, entry<_wrap_print_num>},
    {id::print_str, entry<_wrap_print_str>},
    {id::print_vec, entry<_wrap_print_vec>},
    {id::real_strcmp, entry<_wrap_real_strcmp>},
    {id::abc_delete, entry<_wrap_abc_delete>},
    {id::abc_get_ghi, entry<_wrap_abc_get_ghi>},
    {id::abc_set_ghi, entry<_wrap_abc_set_ghi>},
    {id::abc_get_jkl, entry<_wrap_abc_get_jkl>},
    {id::abc_set_jkl, entry<_wrap_abc_set_jkl>},
    {id::abc_jkl_plus, entry<_wrap_abc_jkl_plus>},
    {id::abc_new, entry<_wrap_abc_new>},
};
// Stops the build if rows and IDs disagree. A new function needs an ID, a higher count and a row
// at that position.
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace sampler_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("sampler", sampler_module::wrappers, nlhs, plhs, nrhs, prhs);
}
