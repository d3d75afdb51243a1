// Fuzz target: the gateway of module sampler.
#include "driver.h"
#include "handles.h"
#include "sampler_ids.h"
#include "sampler_library.h"

using fuzz::Function;
using fuzz::Kind;
namespace id = sampler_ids;

namespace {

// Among the texts, abc and abd differ only in their last letter, the fifth ends in a byte above
// 127, which is negative where char is signed, and the last holds printf conversions, which matter
// to a function that prints its argument. abc_get_ghi and abc_set_ghi take no handle, unlike the
// jkl pair, so a call of them needs no object.
const fuzz::ModuleSpec sampler = {
    "sampler",
    "abc",
    301728,
    {249056, 481256},
    {
        {id::get_some_global_var, "get_some_global_var", {}, 1},
        {id::set_some_global_var, "set_some_global_var", {{"newval", Kind::scalar}}, 0},
        {id::flip_case, "flip_case", {{"c", Kind::characters}}, 1},
        {id::get_str, "get_str", {{"idx", Kind::scalar}}, 1},
        {id::print_cmat, "print_cmat", {{"mat", Kind::characters}}, 1},
        {id::print_mat, "print_mat", {{"mat", Kind::matrix}}, 1},
        {id::print_num, "print_num", {{"num", Kind::matrix}}, 1},
        {id::print_str, "print_str", {{"str", Kind::string}}, 0},
        {id::print_vec, "print_vec", {{"v", Kind::matrix}}, 1},
        {id::real_strcmp, "real_strcmp", {{"_arg1", Kind::string}, {"_arg2", Kind::string}}, 1},
        {id::abc_delete, "abc_delete", {{"THIS", Kind::single_handle}}, 0, Function::destructor},
        {id::abc_get_ghi, "abc_get_ghi", {}, 1},
        {id::abc_set_ghi, "abc_set_ghi", {{"newval", Kind::scalar}}, 0},
        {id::abc_get_jkl, "abc_get_jkl", {{"THIS", Kind::handles}}, 1},
        {id::abc_set_jkl, "abc_set_jkl", {{"THIS", Kind::single_handle}, {"newval", Kind::scalar}}, 0},
        {id::abc_jkl_plus, "abc_jkl_plus", {{"THIS", Kind::handles}, {"x", Kind::matrix}}, 1},
        {id::abc_new, "abc_new", {}, 1, Function::constructor},
    },
    id::abc_delete,
    [] { return binding::live_objects<abc>().size(); },
    [](std::uint64_t word) { return binding::is_live<abc>(word); },
    {"Hello, World 42!", "hi", "abc", "abd", "ab\xE9", "%s%n"},
    true,
};

}  // namespace

// libFuzzer runs this before any input, so the driver has been given the spec by the time
// run_input uses it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise(sampler);
  return 0;
}

// The result is 0 whatever the input, so no input is barred from the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(sampler, data, size);
  return 0;
}
