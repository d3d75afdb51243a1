// Module camera_kernels: loops over whole images in compiled code, on the
// camera core, with the camera given as its nine numbers rather than a
// handle. Function IDs and arguments (after the ID):
//   0  [u, v] = map (mode, Knew, out_size, R, params, mirrored, image_size, threads)
//     the rectification map of a view (rectify_map.h): params xi k1 k2 p1
//     p2 gamma1 gamma2 u0 v0, image_size [] or the source image's [rows cols]
//   1  out = remap (img, mu, mv, fill, threads)
//     img sampled at the map (remap.h), in img's class
//   2  [X, Y, Z, residual, steps] = refine_lift (xi, k1, k2, p1, p2, gamma1,
//       gamma2, u0, v0, mirrored, form, u, v, tolerance, max_steps, threads)
//     the refined lift of the pixels u, v (camera/refinement.h): form 'sphere'
//     or 'projective'; the camera numbers, u, v, tolerance (pixels, > 0) and
//     max_steps (whole numbers >= 0) broadcast as every vectorised argument
//     does; mirrored, form and threads are one value for the call.
//   3  [index, fractions] = plan (mu, mv, image_size, threads)
//     the uint8 taps of the map mu, mv for images of image_size [rows cols]
//     (remap.h): index int32 of mu's size, fractions uint16 2 x numel(mu)
//   4  out = remap_plan (img, mu, mv, index, fractions, image_size, fill, threads)
//     img (of image_size) sampled through a plan: uint8 by its taps, every
//     other class as remap samples it
//   5  out = rectify (img, mode, Knew, out_size, R, params, mirrored, fill, threads)
//     the view of img found and sampled in one pass (rectify_map.h)
// Outputs beyond the memory the system has available are "Out of memory".
// mirrored is 0 for CataCamera's sphere, 1 for OmniLines'; threads how many
// threads, 0 for all cores. Results do not depend on the thread count.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "array_call.h"
#include "block_call.h"
#include "camera_kernels_ids.h"
#include "camera/parameters.h"
#include "gateway.h"
#include "rectify_map.h"
#include "refine_lift.h"
#include "remap.h"

namespace camera_kernels_module {
using namespace binding;
namespace us = unified_sphere;
namespace id = camera_kernels_ids;

bool whole(double x) { return x >= 0.0 && x <= 9007199254740992.0 && std::floor(x) == x; }

unsigned thread_count(double threads) {
  if (!whole(threads)) fail("Expecting a positive integer, or 0 for all cores, for argument threads");
  const double most = 4096.0;  // beyond the cores of any machine
  return static_cast<unsigned>(threads < most ? threads : most);  // 0: one per processor
}

bool positive_integer(double x) { return x >= 1.0 && x < HUGE_VAL && std::floor(x) == x; }

// A size that fits no memory is exhausted memory, not a bad argument.
std::size_t to_size(double x) {
  constexpr double beyond = 2.0 * static_cast<double>(std::numeric_limits<std::size_t>::max() / 2 + 1);
  if (!(x < beyond)) throw std::bad_alloc();
  return static_cast<std::size_t>(x);
}

// CataCamera's sphere (mirrored 0) or OmniLines' (mirrored 1).
us::Orientation orientation_of(double mirrored) {
  if (!(mirrored == 0.0 || mirrored == 1.0)) fail("mirrored must be 0 or 1");
  return mirrored == 1.0 ? us::kMirrored : us::kDirect;
}

void refine_lift(std::size_t n, column<double> xi, column<double> k1, column<double> k2,
                 column<double> p1, column<double> p2, column<double> gamma1,
                 column<double> gamma2, column<double> u0, column<double> v0, double mirrored,
                 const std::string& form, column<double> u, column<double> v, column<double> tolerance,
                 column<double> max_steps, double threads, double* X, double* Y, double* Z,
                 double* residual, double* steps) {
  const us::Orientation orientation = orientation_of(mirrored);
  us::LiftForm lift_form = us::LiftForm::kSphere;
  if (form == "projective") lift_form = us::LiftForm::kProjective;
  else if (form != "sphere") fail("Expecting 'sphere' or 'projective' for argument form");
  if (!tolerance.all(n, [](double t) { return t > 0; }))
    fail("Expecting a positive number for argument tolerance");
  if (!max_steps.all(n, whole)) fail("Expecting a whole number of at least 0 for argument max_steps");
  const kernels::RefineRequest r{{xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0}, orientation,
                                 lift_form, n, u, v, tolerance, max_steps, thread_count(threads)};
  kernels::refine_lift(r, X, Y, Z, residual, steps);
}

constexpr auto _wrap_refine_lift = vectorised_block(
    "refine_lift",
    args(number("xi"), number("k1"), number("k2"), number("p1"), number("p2"), number("gamma1"),
         number("gamma2"), number("u0"), number("v0"), per_call(number("mirrored")),
         per_call(whole_text("form")), number("u"), number("v"), number("tolerance"),
         number("max_steps"), per_call(number("threads"))),
    results(values(), values(), values(), values(), values()), &refine_lift);

// The view of a mode, Knew, out_size and R.
kernels::View view_of(const char* mode_name, block<double> Knew, block<double> out_size,
                      block<double> R) {
  kernels::View view;
  if (!kernels::mode_named(mode_name, view.mode))
    fail(std::string("Unknown mode '") + mode_name +
         "': expecting perspective, cylindrical, longlat or stereographic");
  if (!kernels::invert(kernels::from_column_major(Knew.data), view.k_inv))
    fail("Knew must be an invertible matrix of finite numbers");
  const kernels::Matrix3 rotation = kernels::from_column_major(R.data);
  if (!kernels::is_rotation(rotation) || !kernels::invert(rotation, view.r_inv))
    fail("R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0");
  if (!positive_integer(out_size.data[0]) || !positive_integer(out_size.data[1]))
    fail("out_size must be [rows cols], two positive integers");
  view.rows = to_size(out_size.data[0]);
  view.cols = to_size(out_size.data[1]);
  return view;
}

void map(const char* mode_name, block<double> Knew, block<double> out_size, block<double> R,
         block<double> params, double mirrored, block<double> image_size, double threads,
         array_results& out) {
  const kernels::View view = view_of(mode_name, Knew, out_size, R);
  const us::Orientation orientation = orientation_of(mirrored);

  std::size_t image_rows = 0, image_cols = 0;
  if (image_size.rows * image_size.cols != 0) {
    const double* s = image_size.data;
    if (!positive_integer(s[0]) || !positive_integer(s[1]))
      fail("image_size must be [] or [rows cols], two positive integers");
    image_rows = to_size(s[0]);
    image_cols = to_size(s[1]);
  }
  const unsigned workers = thread_count(threads);

  const unified_sphere::Parameters camera = unified_sphere::parameters_from_numbers(params.data);
  const auto visibility = kernels::Visibility::of(camera.k1, camera.k2, image_rows, image_cols);
  out.will_make<double>(2, {view.rows, view.cols});
  double* u = out.make<double>({view.rows, view.cols});
  double* v = out.make<double>({view.rows, view.cols});
  kernels::rectify_map(camera, orientation, view, visibility, workers, u, v);
}

using image_classes = array_view<std::uint8_t, std::uint16_t, float, double>;

// Calls sample(source, size, result) with img's pixels and the output of
// mu's size and img's channels, in img's class, made once it fits.
template <class Sample>
void sampled(const image_classes& img, const array_view<double>& mu, array_results& out,
             Sample sample) {
  const kernels::ImageSize size{img.size(0), img.size(1), img.size(2)};
  img.visit([&](const auto* source) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(source)>>;
    T* result = out.make<T>({mu.size(0), mu.size(1), size.channels});
    sample(source, size, result);
  });
}

void remap(const image_classes& img, const array_view<double>& mu, const array_view<double>& mv,
           double fill, double threads, array_results& out) {
  const unsigned workers = thread_count(threads);
  sampled(img, mu, out, [&](const auto* source, const kernels::ImageSize& size, auto* result) {
    kernels::remap(source, size, mu.data(), mv.data(), mu.count(), fill, workers, result);
  });
}

constexpr auto _wrap_map = on_arrays(
    "map",
    args(text("mode"), matrix("Knew", 3, 3), matrix("out_size", 1, 2), matrix("R", 3, 3),
         matrix("params", 1, 9), number("mirrored"), values_or_none("image_size", 2),
         number("threads")),
    2, &map);

constexpr auto _wrap_remap = on_arrays(
    "remap",
    args(array<std::uint8_t, std::uint16_t, float, double>("img", 3), array<double>("mu", 2),
         same_size_as("mu", array<double>("mv", 2)), number("fill"), number("threads")),
    1, &remap);

// The source image's [rows cols] of a plan.
kernels::ImageSize planned_size(block<double> image_size) {
  const double* s = image_size.data;
  if (!positive_integer(s[0]) || !positive_integer(s[1]))
    fail("image_size must be [rows cols], two positive integers");
  if (!(s[0] * s[1] <= static_cast<double>(kernels::kMostPlannedPixels)))
    fail("image_size must have at most 2^31 - 1 pixels for a plan");
  return {to_size(s[0]), to_size(s[1]), 1};
}

void plan(const array_view<double>& mu, const array_view<double>& mv,
          block<double> image_size, double threads, array_results& out) {
  const kernels::ImageSize size = planned_size(image_size);
  const unsigned workers = thread_count(threads);
  out.will_make<std::int32_t>(1, {mu.size(0), mu.size(1)});
  out.will_make<std::uint16_t>(1, {2, mu.count()});
  std::int32_t* index = out.make<std::int32_t>({mu.size(0), mu.size(1)});
  std::uint16_t* fractions = out.make<std::uint16_t>({2, mu.count()});
  kernels::plan_taps(size, mu.data(), mv.data(), mu.count(), workers, index, fractions);
}

void remap_plan(const image_classes& img, const array_view<double>& mu,
                const array_view<double>& mv, const array_view<std::int32_t>& index,
                const array_view<std::uint16_t>& fractions, block<double> image_size, double fill,
                double threads, array_results& out) {
  const kernels::ImageSize planned = planned_size(image_size);
  if (img.size(0) != planned.rows || img.size(1) != planned.cols)
    fail("img must be of the plan's image_size");
  const unsigned workers = thread_count(threads);
  sampled(img, mu, out, [&](const auto* source, const kernels::ImageSize& size, auto* result) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(source)>>;
    if constexpr (std::is_same_v<T, std::uint8_t>)
      kernels::remap_planned(source, size, mu.data(), mv.data(), index.data(), fractions.data(),
                             mu.count(), fill, workers, result);
    else
      kernels::remap(source, size, mu.data(), mv.data(), mu.count(), fill, workers, result);
  });
}

void rectify(const image_classes& img, const char* mode_name, block<double> Knew,
             block<double> out_size, block<double> R, block<double> params, double mirrored,
             double fill, double threads, array_results& out) {
  const kernels::View view = view_of(mode_name, Knew, out_size, R);
  const us::Orientation orientation = orientation_of(mirrored);
  const unsigned workers = thread_count(threads);
  const unified_sphere::Parameters camera = unified_sphere::parameters_from_numbers(params.data);
  const kernels::ImageSize size{img.size(0), img.size(1), img.size(2)};
  img.visit([&](const auto* source) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(source)>>;
    out.will_make<T>(1, {view.rows, view.cols, size.channels});
    T* result = out.make<T>({view.rows, view.cols, size.channels});
    kernels::rectify(camera, orientation, view, source, size, fill, workers, result);
  });
}

constexpr auto _wrap_plan = on_arrays(
    "plan",
    args(array<double>("mu", 2), same_size_as("mu", array<double>("mv", 2)),
         values("image_size", 2), number("threads")),
    2, &plan);

constexpr auto _wrap_remap_plan = on_arrays(
    "remap_plan",
    args(array<std::uint8_t, std::uint16_t, float, double>("img", 3), array<double>("mu", 2),
         same_size_as("mu", array<double>("mv", 2)),
         same_size_as("mu", array<std::int32_t>("index", 2)),
         column_per_element_of("mu", 2, array<std::uint16_t>("fractions", 2)),
         values("image_size", 2), number("fill"), number("threads")),
    1, &remap_plan);

constexpr auto _wrap_rectify = on_arrays(
    "rectify",
    args(array<std::uint8_t, std::uint16_t, float, double>("img", 3), text("mode"),
         matrix("Knew", 3, 3), matrix("out_size", 1, 2), matrix("R", 3, 3),
         matrix("params", 1, 9), number("mirrored"), number("fill"), number("threads")),
    1, &rectify);

constexpr Row wrappers[] = {
    {id::map, entry<_wrap_map>},
    {id::remap, entry<_wrap_remap>},
    {id::refine_lift, entry<_wrap_refine_lift>},
    {id::plan, entry<_wrap_plan>},
    {id::remap_plan, entry<_wrap_remap_plan>},
    {id::rectify, entry<_wrap_rectify>},
};
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace camera_kernels_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("camera_kernels", camera_kernels_module::wrappers, nlhs, plhs, nrhs, prhs,
          number_reading::by_value);
}
