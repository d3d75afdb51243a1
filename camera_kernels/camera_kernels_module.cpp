// Module camera_kernels: loops over whole images in compiled code, on the
// camera core, with the camera given as its nine numbers rather than a
// handle. Function IDs and arguments (after the ID):
//   [X, Y, Z, residual, steps] = refine_lift (xi, k1, k2, p1, p2, gamma1,
//       gamma2, u0, v0, mirrored, form, u, v, tolerance, max_steps, threads)
//     the refined lift of the pixels u, v (camera/refinement.h): mirrored 0
//     for CataCamera's sphere, 1 for OmniLines'; form 'sphere' or
//     'projective'; u gives the shape of the outputs, v and each camera number
//     are a single value or of u's size (a camera per pixel); tolerance in
//     pixels (> 0), max_steps a whole number >= 0, threads how many threads,
//     0 for all cores. Results do not depend on the thread count.
#include <cmath>
#include <string>

#include "camera_kernels_ids.h"
#include "gateway.h"
#include "parallel_for.h"
#include "refine_lift.h"

namespace camera_kernels_module {
using namespace binding;
namespace us = unified_sphere;
namespace id = camera_kernels_ids;

std::string text_of(const block<char>& b) { return std::string(b.data, b.rows * b.cols); }

// A number of the pixels' shape, or one for all of them.
kernels::Numbers per_pixel(const block<double>& b, const block<double>& shape, const char* name) {
  if (b.rows == 1 && b.cols == 1) return {b.data, 0};
  if (b.rows != shape.rows || b.cols != shape.cols) shape_error(name);
  return {b.data, 1};
}

bool whole(double x) { return x >= 0.0 && x <= 9007199254740992.0 && std::floor(x) == x; }

unsigned thread_count(double threads) {
  if (!whole(threads)) fail("Expecting a positive integer, or 0 for all cores, for argument threads");
  const double most = 4096.0;  // beyond the cores of any machine
  return threads == 0.0 ? kernels::default_threads()
                        : static_cast<unsigned>(threads < most ? threads : most);
}

void refine_lift(block<double> xi, block<double> k1, block<double> k2, block<double> p1,
                 block<double> p2, block<double> gamma1, block<double> gamma2, block<double> u0,
                 block<double> v0, double mirrored, block<char> form, block<double> u,
                 block<double> v, double tolerance, double max_steps, double threads, double* X,
                 double* Y, double* Z, double* residual, double* steps) {
  kernels::RefineRequest r;
  const block<double>* camera[9] = {&xi, &k1, &k2, &p1, &p2, &gamma1, &gamma2, &u0, &v0};
  const char* names[9] = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
  for (int k = 0; k < 9; ++k) r.camera[k] = per_pixel(*camera[k], u, names[k]);

  if (!(mirrored == 0.0 || mirrored == 1.0)) fail("mirrored must be 0 or 1");
  r.orientation = mirrored == 1.0 ? us::kMirrored : us::kDirect;
  const std::string f = text_of(form);
  if (f == "sphere") r.form = us::LiftForm::kSphere;
  else if (f == "projective") r.form = us::LiftForm::kProjective;
  else fail("Expecting 'sphere' or 'projective' for argument form");

  r.n = u.rows * u.cols;
  r.u = {u.data, 1};
  r.v = per_pixel(v, u, "v");
  if (!(tolerance > 0)) fail("Expecting a positive number for argument tolerance");
  r.tolerance = tolerance;
  if (!whole(max_steps)) fail("Expecting a whole number of at least 0 for argument max_steps");
  r.max_steps = static_cast<std::uint64_t>(max_steps);
  r.threads = thread_count(threads);
  kernels::refine_lift(r, X, Y, Z, residual, steps);
}

constexpr auto _wrap_refine_lift = vectorised(
    "refine_lift",
    args(number<double, 2>("xi"), number<double, 2>("k1"), number<double, 2>("k2"),
         number<double, 2>("p1"), number<double, 2>("p2"), number<double, 2>("gamma1"),
         number<double, 2>("gamma2"), number<double, 2>("u0"), number<double, 2>("v0"),
         number("mirrored"), characters<2>("form"), number<double, 2>("u"),
         number<double, 2>("v"), number("tolerance"), number("max_steps"), number("threads")),
    results(like<double, 11>(), like<double, 11>(), like<double, 11>(), like<double, 11>(),
            like<double, 11>()),
    &refine_lift);

constexpr Row wrappers[] = {
    {id::refine_lift, entry<_wrap_refine_lift>},
};
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace camera_kernels_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("camera_kernels", camera_kernels_module::wrappers, nlhs, plhs, nrhs, prhs);
}
