// Fuzz target: the gateway of module sampler.
#include "driver.h"
#include "handles.h"
#include "sampler_library.h"

using fuzz::Function;
using fuzz::Kind;

namespace {

const fuzz::ModuleSpec sampler = {
    "sampler",
    "abc",
    301728,
    {249056, 481256},
    {
        {"get_some_global_var", {}, 1},
        {"set_some_global_var", {{"newval", Kind::scalar}}, 0},
        {"flip_case", {{"c", Kind::characters}}, 1},
        {"get_str", {{"idx", Kind::scalar}}, 1},
        {"print_cmat", {{"mat", Kind::characters}}, 1},
        {"print_mat", {{"mat", Kind::matrix}}, 1},
        {"print_num", {{"num", Kind::matrix}}, 1},
        {"print_str", {{"str", Kind::string}}, 0},
        {"print_vec", {{"v", Kind::matrix}}, 1},
        {"real_strcmp", {{"_arg1", Kind::string}, {"_arg2", Kind::string}}, 1},
        {"abc_delete", {{"THIS", Kind::single_handle}}, 0, Function::destructor},
        {"abc_get_ghi", {}, 1},
        {"abc_set_ghi", {{"newval", Kind::scalar}}, 0},
        {"abc_get_jkl", {{"THIS", Kind::handles}}, 1},
        {"abc_set_jkl", {{"THIS", Kind::single_handle}, {"newval", Kind::scalar}}, 0},
        {"abc_jkl_plus", {{"THIS", Kind::handles}, {"x", Kind::matrix}}, 1},
        {"abc_new", {}, 1, Function::constructor},
    },
    10,
    [] { return binding::live_objects<abc>().size(); },
    [](const void* address) { return binding::is_live<abc>(address); },
    {"Hello, World 42!", "hi", "abc", "abd", "ab\xE9", "%s%n"},
    true,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(sampler, data, size);
  return 0;
}
