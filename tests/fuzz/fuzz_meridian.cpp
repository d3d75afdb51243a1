// Fuzz target: the gateway of module meridian.
#include "OmniLines.h"
#include "driver.h"
#include "handles.h"
#include "meridian_ids.h"

using fuzz::Function;
using fuzz::Kind;
namespace id = meridian_ids;

namespace {

// OmniLines_new takes nine numeric matrices instead of a file name, so no fixtures are needed and
// the list of texts is empty. OmniLines_lift_projective is declared with one handle and scalars,
// while OmniLines_lift_sphere takes several handles and matrices. The kinds must fit the function,
// since is_call_message derives the allowed error texts from them. The lambdas hold no state and
// ask the binding each time for the live OmniLines objects.
const fuzz::ModuleSpec meridian = {
    "meridian",
    "OmniLines",
    481256,
    {249056, 301728},
    {
        {id::OmniLines_delete, "OmniLines_delete",
         {{"THIS", Kind::single_handle}}, 0, Function::destructor},
        {id::OmniLines_distortion, "OmniLines_distortion",
         {{"THIS", Kind::single_handle}, {"mx_u", Kind::scalar}, {"my_u", Kind::scalar},
          {"mx_d", Kind::scalar}, {"my_d", Kind::scalar}},
         0},
        {id::OmniLines_lift_projective, "OmniLines_lift_projective",
         {{"THIS", Kind::single_handle}, {"u", Kind::scalar}, {"v", Kind::scalar}, {"X", Kind::scalar},
          {"Y", Kind::scalar}, {"Z", Kind::scalar}},
         0},
        {id::OmniLines_lift_sphere, "OmniLines_lift_sphere",
         {{"THIS", Kind::handles}, {"u", Kind::matrix}, {"v", Kind::matrix}}, 3},
        {id::OmniLines_new, "OmniLines_new",
         {{"xi", Kind::matrix}, {"k1", Kind::matrix}, {"k2", Kind::matrix}, {"p1", Kind::matrix},
          {"p2", Kind::matrix}, {"gamma1", Kind::matrix}, {"gamma2", Kind::matrix}, {"u0", Kind::matrix},
          {"v0", Kind::matrix}},
         1, Function::constructor},
        {id::OmniLines_reprojectionDist, "OmniLines_reprojectionDist",
         {{"THIS", Kind::handles}, {"x1", Kind::matrix}, {"y1", Kind::matrix}, {"z1", Kind::matrix},
          {"x2", Kind::matrix}, {"y2", Kind::matrix}, {"z2", Kind::matrix}},
         1},
        {id::OmniLines_space2plane, "OmniLines_space2plane",
         {{"THIS", Kind::handles}, {"x", Kind::matrix}, {"y", Kind::matrix}, {"z", Kind::matrix}}, 2},
        {id::OmniLines_stepNormalisedPlane, "OmniLines_stepNormalisedPlane",
         {{"THIS", Kind::handles}, {"step_pix", Kind::matrix}}, 1},
        {id::OmniLines_undist2plane, "OmniLines_undist2plane",
         {{"THIS", Kind::handles}, {"mx_u", Kind::matrix}, {"my_u", Kind::matrix}}, 2},
    },
    id::OmniLines_delete,
    [] { return binding::live_objects<OmniLines>().size(); },
    [](std::uint64_t word) { return binding::is_live<OmniLines>(word); },
    {},
    true,
};

}  // namespace

// libFuzzer finds this function by its unmangled name, hence extern "C", and runs it once before
// the first input. The command line is not used, so its parameters have no names.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise(meridian);
  return 0;
}

// Returning 0 leaves libFuzzer free to add the input to its corpus. The bytes at data must not be
// changed and end at size, with no terminator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(meridian, data, size);
  return 0;
}
