// Module meridian: class OmniLines, built from nine parameters.
#include "OmniLines.h"
#include "gateway.h"
#include "meridian_ids.h"

// Has to precede the wrappers below, since an explicit specialisation must be declared before a
// use that would instantiate the template for OmniLines.
template <>
struct binding::class_info<OmniLines> {
  static constexpr const char* name = "OmniLines";
  static constexpr unsigned type_code = 481256;
};

namespace meridian_module {
using namespace binding;
namespace id = meridian_ids;

// The class comes from the template argument, so only the function's name is passed.
constexpr auto _wrap_OmniLines_delete = destructor<OmniLines>("OmniLines_delete");

// The displacement lands in the held mx_d and my_d; nothing is handed back.
constexpr auto _wrap_OmniLines_distortion = once(
    "OmniLines_distortion",
    args(self<OmniLines>(), number("mx_u"), number("my_u"), number("mx_d"), number("my_d")),
    [](const OmniLines* c, double mx_u, double my_u, double mx_d, double my_d) {
      c->distortion(mx_u, my_u, &mx_d, &my_d);
    });

// The ray lands in the held X, Y and Z; nothing is handed back.
constexpr auto _wrap_OmniLines_lift_projective = once(
    "OmniLines_lift_projective",
    args(self<OmniLines>(), number("u"), number("v"), number("X"), number("Y"), number("Z")),
    [](const OmniLines* c, double u, double v, double X, double Y, double Z) {
      c->lift_projective(u, v, &X, &Y, &Z);
    });

// Hands over both the per-point and the block method. They must keep the same orientation and
// number of undistortion steps, so that the result does not depend on which of them runs.
constexpr auto _wrap_OmniLines_lift_sphere = vectorised(
    "OmniLines_lift_sphere", args(self<OmniLines>(), number("u"), number("v")),
    results(values(), values(), values()), &OmniLines::lift_sphere,
    &OmniLines::lift_sphere_block);

// One object per element of the common shape, constructed in element order.
constexpr auto _wrap_OmniLines_new = vectorised(
    "OmniLines_new",
    args(number("xi"), number("k1"), number("k2"), number("p1"), number("p2"), number("gamma1"),
         number("gamma2"), number("u0"), number("v0")),
    results(objects<OmniLines>()),
    [](double xi, double k1, double k2, double p1, double p2, double gamma1, double gamma2,
       double u0, double v0, std::unique_ptr<OmniLines>* made) {
      *made = std::make_unique<OmniLines>(xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0);
    });

// The arguments follow the method's signature, x1 to z2; exchanging two names here would mislabel
// the values without a compile error, as all six are doubles.
constexpr auto _wrap_OmniLines_reprojectionDist = vectorised(
    "OmniLines_reprojectionDist",
    args(self<OmniLines>(), number("x1"), number("y1"), number("z1"), number("x2"), number("y2"),
         number("z2")),
    results(values()), &OmniLines::reprojectionDist, &OmniLines::reprojectionDist_block);

// Two results, u and v, where CataCamera's wrapper returns eight: OmniLines has no overload with a
// Jacobian. For the same reason the method's address needs no cast.
constexpr auto _wrap_OmniLines_space2plane = vectorised(
    "OmniLines_space2plane", args(self<OmniLines>(), number("x"), number("y"), number("z")),
    results(values(), values()), &OmniLines::space2plane, &OmniLines::space2plane_block);

// Only the per-point method is given, because OmniLines has no block form of stepNormalisedPlane.
constexpr auto _wrap_OmniLines_stepNormalisedPlane = vectorised(
    "OmniLines_stepNormalisedPlane", args(self<OmniLines>(), number("step_pix")),
    results(values()), &OmniLines::stepNormalisedPlane);

// The two values() match the output pointers u and v, which follow the inputs in both the
// per-point and the block signature.
constexpr auto _wrap_OmniLines_undist2plane = vectorised(
    "OmniLines_undist2plane", args(self<OmniLines>(), number("mx_u"), number("my_u")),
    results(values(), values()), &OmniLines::undist2plane, &OmniLines::undist2plane_block);

// The rows follow this module's own IDs, which differ from those of dioptre even for functions of
// the same name: space2plane is 6 here and 7 there. A caller therefore has to take its IDs from
// meridian_ids.h.
constexpr Row wrappers[] = {
    {id::OmniLines_delete, entry<_wrap_OmniLines_delete>},
    {id::OmniLines_distortion, entry<_wrap_OmniLines_distortion>},
    {id::OmniLines_lift_projective, entry<_wrap_OmniLines_lift_projective>},
    {id::OmniLines_lift_sphere, entry<_wrap_OmniLines_lift_sphere>},
    {id::OmniLines_new, entry<_wrap_OmniLines_new>},
    {id::OmniLines_reprojectionDist, entry<_wrap_OmniLines_reprojectionDist>},
    {id::OmniLines_space2plane, entry<_wrap_OmniLines_space2plane>},
    {id::OmniLines_stepNormalisedPlane, entry<_wrap_OmniLines_stepNormalisedPlane>},
    {id::OmniLines_undist2plane, entry<_wrap_OmniLines_undist2plane>},
};
// Stops the build when a row is not at the position of its ID, so a function inserted in the
// middle needs both the enumerators and the rows after it moved.
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace meridian_module

// Being a member of binding, the function finds that namespace's names without a prefix, while the
// table needs meridian_module:: in front. No exception type is named, unlike in module dioptre, as
// OmniLines is built from numbers and reads no calibration file.
void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("meridian", meridian_module::wrappers, nlhs, plhs, nrhs, prhs);
}
