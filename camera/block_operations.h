// The block operations as compiled functions, one copy of each whatever the
// orientation, cloned for the processor's vector widths (see blocks.h).
#ifndef CAMERA_BLOCK_OPERATIONS_H
#define CAMERA_BLOCK_OPERATIONS_H

#include <cstddef>

#include "blocks.h"

namespace unified_sphere::compiled {

void lift_sphere(Orientation o, const Parameters& m, std::size_t n, In u, In v, Out X, Out Y,
                 Out Z);
void lift_projective(const Parameters& m, std::size_t n, In u, In v, Out X, Out Y, Out Z);
void project(Orientation o, const Parameters& m, std::size_t n, In x, In y, In z, Out u, Out v);
void project_with_jacobian(const Parameters& m, std::size_t n, In x, In y, In z, Out u, Out v,
                           Out dudx, Out dvdx, Out dudy, Out dvdy, Out dudz, Out dvdz);
void undistorted_to_pixel(const Parameters& m, std::size_t n, In mx, In my, Out u, Out v);
void reprojection_distance(Orientation o, const Parameters& m, std::size_t n, In x1, In y1,
                           In z1, In x2, In y2, In z2, Out dist);

}  // namespace unified_sphere::compiled

#endif  // CAMERA_BLOCK_OPERATIONS_H
