// Fuzz target: the gateway of module camera_kernels. The module keeps no
// objects; its functions take the camera as numbers and loop over whole
// images on several threads. Calls whose honest work is beyond a fuzz run
// (maps and remapped images of more than a few hundred thousand pixels, more
// refinement steps than a quarter of a million) are not made; sizes beyond
// the machine's memory are, and must be refused.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "camera_kernels_ids.h"
#include "driver.h"

using fuzz::Function;
using fuzz::Kind;
namespace id = camera_kernels_ids;

namespace {

constexpr double kPixels = 1 << 18;  // per map or remapped image
constexpr double kSteps = 1 << 18;   // refinement steps per call

double physical_memory() {
  return static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

bool whole(double x) { return x >= 0 && x <= 9007199254740992.0 && std::floor(x) == x; }

// Outputs of `elements` values of `bytes` each in all: affordable when small,
// or when too large for the machine, which the module must refuse.
bool affordable_outputs(double elements, double bytes) {
  return elements <= kPixels || elements * bytes > physical_memory();
}

double largest_whole(const mxArray* a) {
  double most = 0;
  for (double x : fuzz::values_of(a))
    if (whole(x)) most = std::max(most, x);
  return most;
}

// map: two double outputs of out_size(1) x out_size(2).
bool affordable_map(const std::vector<const mxArray*>& a) {
  const std::vector<double> size = fuzz::values_of(a[2]);
  if (!mxIsDouble(a[2]) || size.size() != 2 || !whole(size[0]) || !whole(size[1])) return true;
  return affordable_outputs(size[0] * size[1], 2 * sizeof(double));
}

// remap: mu's elements times img's channels, of img's class (a byte at
// least); the channels are the product of the sizes from the third on.
bool affordable_remap(const std::vector<const mxArray*>& a) {
  double channels = 1;
  const mwSize* d = mxGetDimensions(a[0]);
  for (mwSize k = 2; k < mxGetNumberOfDimensions(a[0]); ++k) channels *= static_cast<double>(d[k]);
  return affordable_outputs(static_cast<double>(mxGetNumberOfElements(a[1])) * channels, 1);
}

// refine_lift: a pixel takes at most max_steps steps (its own, where
// max_steps comes per pixel) and at most the 80,400 its help promises
// whatever max_steps (a pixel beyond them would run the target out of time),
// and the pixels of a call are at most the elements of its largest argument.
bool affordable_refine_lift(const std::vector<const mxArray*>& a) {
  double largest = 1;
  for (const mxArray* x : a) largest = std::max(largest, static_cast<double>(mxGetNumberOfElements(x)));
  return largest * std::min(largest_whole(a[14]), 80400.0) <= kSteps;
}

// plan: an int32 and a uint16 output of mu's elements (and two of the
// second), 8 bytes a pixel.
bool affordable_plan(const std::vector<const mxArray*>& a) {
  return affordable_outputs(static_cast<double>(mxGetNumberOfElements(a[0])), 8);
}

// rectify: out_size(1) x out_size(2) times img's channels, of img's class.
bool affordable_rectify(const std::vector<const mxArray*>& a) {
  const std::vector<double> size = fuzz::values_of(a[3]);
  if (!mxIsDouble(a[3]) || size.size() != 2 || !whole(size[0]) || !whole(size[1])) return true;
  double channels = 1;
  const mwSize* d = mxGetDimensions(a[0]);
  for (mwSize k = 2; k < mxGetNumberOfDimensions(a[0]); ++k) channels *= static_cast<double>(d[k]);
  return affordable_outputs(size[0] * size[1] * channels, 1);
}

const char* const threads_message = "Expecting a positive integer, or 0 for all cores, for argument threads";

const fuzz::ModuleSpec camera_kernels = {
    "camera_kernels",
    "",
    0,
    {249056, 481256, 301728},
    {
        {id::map, "map",
         {{"mode", Kind::string}, fuzz::sized_matrix("Knew", 3, 3), fuzz::sized_matrix("out_size", 1, 2),
          fuzz::sized_matrix("R", 3, 3), fuzz::sized_matrix("params", 1, 9), {"mirrored", Kind::scalar},
          {"image_size", Kind::double_matrix}, {"threads", Kind::scalar}},
         2, Function::plain,
         {"Unknown mode '*': expecting perspective, cylindrical, longlat or stereographic",
          "Knew must be an invertible matrix of finite numbers",
          "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0",
          "out_size must be [rows cols], two positive integers", "mirrored must be 0 or 1",
          "image_size must be [] or [rows cols], two positive integers", threads_message},
         affordable_map},
        {id::remap, "remap",
         {fuzz::whole_array("img", "uint8, uint16, single or double", 3), fuzz::whole_array("mu", "double", 2),
          fuzz::whole_array("mv", "double", 2), {"fill", Kind::scalar}, {"threads", Kind::scalar}},
         1, Function::plain,
         {"Error in dimension of argument mv", threads_message},
         affordable_remap},
        {id::refine_lift, "refine_lift",
         {{"xi", Kind::matrix}, {"k1", Kind::matrix}, {"k2", Kind::matrix}, {"p1", Kind::matrix},
          {"p2", Kind::matrix}, {"gamma1", Kind::matrix}, {"gamma2", Kind::matrix}, {"u0", Kind::matrix},
          {"v0", Kind::matrix}, {"mirrored", Kind::scalar}, {"form", Kind::string}, {"u", Kind::matrix},
          {"v", Kind::matrix}, {"tolerance", Kind::matrix}, {"max_steps", Kind::matrix},
          {"threads", Kind::scalar}},
         5, Function::plain,
         {"mirrored must be 0 or 1", "Expecting 'sphere' or 'projective' for argument form",
          "Expecting a positive number for argument tolerance",
          "Expecting a whole number of at least 0 for argument max_steps", threads_message},
         affordable_refine_lift},
        {id::plan, "plan",
         {fuzz::whole_array("mu", "double", 2), fuzz::whole_array("mv", "double", 2),
          {"image_size", Kind::double_matrix}, {"threads", Kind::scalar}},
         2, Function::plain,
         {"Error in dimension of argument mv", "image_size must be [rows cols], two positive integers",
          "image_size must have at most 2^31 - 1 pixels for a plan", threads_message},
         affordable_plan},
        {id::remap_plan, "remap_plan",
         {fuzz::whole_array("img", "uint8, uint16, single or double", 3), fuzz::whole_array("mu", "double", 2),
          fuzz::whole_array("mv", "double", 2), fuzz::whole_array("index", "int32", 2),
          fuzz::whole_array("fractions", "uint16", 2), {"image_size", Kind::double_matrix},
          {"fill", Kind::scalar}, {"threads", Kind::scalar}},
         1, Function::plain,
         {"Error in dimension of argument mv", "Error in dimension of argument index",
          "Error in dimension of argument fractions", "image_size must be [rows cols], two positive integers",
          "image_size must have at most 2^31 - 1 pixels for a plan", "img must be of the plan's image_size",
          threads_message},
         affordable_remap},
        {id::rectify, "rectify",
         {fuzz::whole_array("img", "uint8, uint16, single or double", 3), {"mode", Kind::string},
          fuzz::sized_matrix("Knew", 3, 3), fuzz::sized_matrix("out_size", 1, 2), fuzz::sized_matrix("R", 3, 3),
          fuzz::sized_matrix("params", 1, 9), {"mirrored", Kind::scalar}, {"fill", Kind::scalar},
          {"threads", Kind::scalar}},
         1, Function::plain,
         {"Unknown mode '*': expecting perspective, cylindrical, longlat or stereographic",
          "Knew must be an invertible matrix of finite numbers",
          "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0",
          "out_size must be [rows cols], two positive integers", "mirrored must be 0 or 1", threads_message},
         affordable_rectify},
    },
    -1,
    fuzz::no_objects,
    fuzz::never_live,
    {"perspective", "cylindrical", "longlat", "stereographic", "sphere", "projective", "Sphere", ""},
    true,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise(camera_kernels);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(camera_kernels, data, size);
  return 0;
}
