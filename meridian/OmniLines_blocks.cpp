// OmniLines' block operations, in the mirrored orientation.
#include "OmniLines.h"
#include "camera/block_operations.h"

namespace us = unified_sphere;
namespace compiled = unified_sphere::compiled;

// The orientation has to be the one in the per-point lift_sphere, or the two forms would return
// opposite points.
void OmniLines::lift_sphere_block(std::size_t n, const double* u, const double* v, double* X,
                                  double* Y, double* Z) const {
  compiled::lift_sphere(us::kMirrored, *this, n, u, v, X, Y, Z);
}

// Gives the pixel alone, without the Jacobian that CataCamera's block form adds.
void OmniLines::space2plane_block(std::size_t n, const double* x, const double* y,
                                  const double* z, double* u, double* v) const {
  compiled::project(us::kMirrored, *this, n, x, y, z, u, v);
}

// Needs no orientation, as the points are already on the undistorted plane.
void OmniLines::undist2plane_block(std::size_t n, const double* mx_u, const double* my_u,
                                   double* u, double* v) const {
  compiled::undistorted_to_pixel(*this, n, mx_u, my_u, u, v);
}

// Both projections go through the mirrored sphere; element i of the first set is compared with
// element i of the second.
void OmniLines::reprojectionDist_block(std::size_t n, const double* x1, const double* y1,
                                       const double* z1, const double* x2, const double* y2,
                                       const double* z2, double* dist) const {
  compiled::reprojection_distance(us::kMirrored, *this, n, x1, y1, z1, x2, y2, z2, dist);
}
