// Module dioptre: class CataCamera, built from a calibration file.
#include "CataCamera.h"
#include "dioptre_ids.h"
#include "gateway.h"

// Stands ahead of the wrappers that name CataCamera, because C++ wants an explicit specialisation
// declared before any use that would instantiate the template.
template <>
struct binding::class_info<CataCamera> {
  static constexpr const char* name = "CataCamera";
  static constexpr unsigned type_code = 249056;
};

namespace dioptre_module {
using namespace binding;
namespace id = dioptre_ids;

constexpr auto _wrap_CataCamera_delete = destructor<CataCamera>("CataCamera_delete");

// The displacement lands in the held mx_d and my_d; nothing is handed back.
constexpr auto _wrap_CataCamera_distortion = once(
    "CataCamera_distortion",
    args(self<CataCamera>(), number("mx_u"), number("my_u"), number("mx_d"), number("my_d")),
    [](const CataCamera* c, double mx_u, double my_u, double mx_d, double my_d) {
      c->distortion(mx_u, my_u, &mx_d, &my_d);
    });

// The 1 x 11 block has to hold the eleven doubles that getV writes, out[0] to out[10]. A value
// added there needs this size raised with it, or getV would write past the block.
constexpr auto _wrap_CataCamera_getV = vectorised(
    "CataCamera_getV", args(self<CataCamera>()), results(blocks(1, 11)), &CataCamera::getV);

// The two numbers are the method's inputs and the three values() its output pointers X, Y and Z,
// in the order of its signature. The per-point and the block method can stand in for each other
// because they give the same bits.
constexpr auto _wrap_CataCamera_lift_projective = vectorised(
    "CataCamera_lift_projective", args(self<CataCamera>(), number("u"), number("v")),
    results(values(), values(), values()), &CataCamera::lift_projective,
    &CataCamera::lift_projective_block);

// Runs six undistortion steps where lift_projective runs eight, so the direction of this sphere
// point and the ray of the same pixel need not agree to the last digit.
constexpr auto _wrap_CataCamera_lift_sphere = vectorised(
    "CataCamera_lift_sphere", args(self<CataCamera>(), number("u"), number("v")),
    results(values(), values(), values()), &CataCamera::lift_sphere,
    &CataCamera::lift_sphere_block);

// The name arrives as a std::string, which selects the constructor that refuses a name with a NUL
// in it; passing c_str() instead would cut the name there and could open another file. When the
// constructor throws CalibrationError, make_unique releases the memory and no object comes out.
constexpr auto _wrap_CataCamera_new =
    once("CataCamera_new", args(whole_text("fileName")),
         [](const std::string& fileName) { return std::make_unique<CataCamera>(fileName); });

// Six coordinates go in, the first point before the second, and one distance comes out.
constexpr auto _wrap_CataCamera_reprojectionDist = vectorised(
    "CataCamera_reprojectionDist",
    args(self<CataCamera>(), number("x1"), number("y1"), number("z1"), number("x2"), number("y2"),
         number("z2")),
    results(values()), &CataCamera::reprojectionDist, &CataCamera::reprojectionDist_block);

// The overload with the Jacobian: pixel, then the 2 x 3 Jacobian column by column.
constexpr auto _wrap_CataCamera_space2plane = vectorised(
    "CataCamera_space2plane", args(self<CataCamera>(), number("x"), number("y"), number("z")),
    results(values(), values(), values(), values(), values(), values(), values(), values()),
    static_cast<void (CataCamera::*)(double, double, double, double*, double*, double*, double*,
                                     double*, double*, double*, double*) const>(
        &CataCamera::space2plane),
    &CataCamera::space2plane_block);

// CataCamera has a single undist2plane, so its address needs no cast, unlike the overloaded
// space2plane above.
constexpr auto _wrap_CataCamera_undist2plane = vectorised(
    "CataCamera_undist2plane", args(self<CataCamera>(), number("mx_u"), number("my_u")),
    results(values(), values()), &CataCamera::undist2plane, &CataCamera::undist2plane_block);

// Each row ties a function ID to the entry made from its wrapper. A new function needs an
// enumerator, a higher count and a row at the position of its ID: CataCamera_new, with ID 5, is
// the sixth row.
constexpr Row wrappers[] = {
    {id::CataCamera_delete, entry<_wrap_CataCamera_delete>},
    {id::CataCamera_distortion, entry<_wrap_CataCamera_distortion>},
    {id::CataCamera_getV, entry<_wrap_CataCamera_getV>},
    {id::CataCamera_lift_projective, entry<_wrap_CataCamera_lift_projective>},
    {id::CataCamera_lift_sphere, entry<_wrap_CataCamera_lift_sphere>},
    {id::CataCamera_new, entry<_wrap_CataCamera_new>},
    {id::CataCamera_reprojectionDist, entry<_wrap_CataCamera_reprojectionDist>},
    {id::CataCamera_space2plane, entry<_wrap_CataCamera_space2plane>},
    {id::CataCamera_undist2plane, entry<_wrap_CataCamera_undist2plane>},
};
// Turns a misplaced row into a build error. With the rows of getV (2) and lift_projective (3)
// swapped, for example, position 2 would hold ID 3.
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace dioptre_module

// CalibrationError is named here because it is what the constructors throw for a file they cannot
// use.
void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway<CalibrationError>("dioptre", dioptre_module::wrappers, nlhs, plhs, nrhs, prhs);
}
