// Fuzz target: the gateway of module camera_calibration, whose functions fit
// a camera, or a rig of two, to the corners of views of a board with Ceres
// Solver. The module keeps no objects. Arguments are larger than the other
// modules' (a few views of a small board, for two cameras), so that a fit
// can succeed.
#include "camera_calibration_ids.h"
#include "driver.h"

using fuzz::Function;
using fuzz::Kind;
namespace id = camera_calibration_ids;

namespace {

const fuzz::ModuleSpec camera_calibration = {
    "camera_calibration",
    "",
    0,
    {249056, 481256, 301728},
    {
        {id::calibrate, "calibrate",
         {{"pixels", Kind::double_matrix}, {"views", Kind::double_matrix}, {"corners", Kind::double_matrix},
          {"board", Kind::double_matrix}, {"image_size", Kind::double_matrix}, {"fixed", Kind::double_matrix},
          {"initial", Kind::double_matrix}, {"options", Kind::double_matrix}},
         7, Function::plain,
         {"board coordinates must be finite", "image_size must be two positive numbers",
          "views must be whole numbers from 1 to the number of rows",
          "corners must be whole numbers from 1 to the number of board corners",
          "fixed values must be 0 or 1", "initial values must be finite or NaN",
          "a fixed xi, gamma1 or gamma2 needs an initial value", "no corner is seen",
          "view * has no corner seen", "Degenerate calibration: *", "Calibration failed: *"}},
        {id::calibrate_stereo, "calibrate_stereo",
         {{"pixels", Kind::double_matrix}, {"views", Kind::double_matrix}, {"corners", Kind::double_matrix},
          {"cameras", Kind::double_matrix}, {"board", Kind::double_matrix},
          {"image_sizes", Kind::double_matrix}, {"fixed", Kind::double_matrix},
          {"initial", Kind::double_matrix}, {"options", Kind::double_matrix}},
         10, Function::plain,
         {"board coordinates must be finite", "image_size must be two positive numbers",
          "views must be whole numbers from 1 to the number of rows",
          "corners must be whole numbers from 1 to the number of board corners",
          "cameras must be 1 or 2", "fixed values must be 0 or 1",
          "initial values must be finite or NaN",
          "a fixed xi, gamma1 or gamma2 needs an initial value", "camera * has no corner seen",
          "view * has no corner seen", "Degenerate calibration: *", "Calibration failed: *"}},
    },
    -1,
    fuzz::no_objects,
    fuzz::never_live,
    {},
    true,
    256,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise(camera_calibration);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(camera_calibration, data, size);
  return 0;
}
