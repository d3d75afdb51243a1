/*
 * Turns the block templates into ordinary functions: each picks the template instance once per
 * call and passes its arrays straight through, so the loops over the n points carry no orientation
 * test. Every array holds at least n doubles, outputs must not overlap inputs or each other
 * because the pointers are restrict, and n = 0 writes nothing.
 */
#include "block_operations.h"

namespace unified_sphere::compiled {

CAMERA_BLOCK_CLONES void lift_sphere(Orientation o, const Parameters& m, std::size_t n, In u,
                                     In v, Out X, Out Y, Out Z) {
  // Any orientation other than kDirect takes the mirrored kernel. Pixels go through in chunks of
  // 256, so n = 600 runs as 256, 256 and 88.
  if (o == kDirect) lift_sphere_block<kDirect>(m, n, u, v, X, Y, Z);
  else lift_sphere_block<kMirrored>(m, n, u, v, X, Y, Z);
}

CAMERA_BLOCK_CLONES void lift_projective(const Parameters& m, std::size_t n, In u, In v, Out X,
                                         Out Y, Out Z) {
  lift_projective_block(m, n, u, v, X, Y, Z);
}

CAMERA_BLOCK_CLONES void project(Orientation o, const Parameters& m, std::size_t n, In x, In y,
                                 In z, Out u, Out v) {
  if (o == kDirect) project_block<kDirect>(m, n, x, y, z, u, v);
  else project_block<kMirrored>(m, n, x, y, z, u, v);
}

CAMERA_BLOCK_CLONES void project_with_jacobian(const Parameters& m, std::size_t n, In x, In y,
                                               In z, Out u, Out v, Out dudx, Out dvdx, Out dudy,
                                               Out dvdy, Out dudz, Out dvdz) {
  project_with_jacobian_block(m, n, x, y, z, u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz);
}

CAMERA_BLOCK_CLONES void undistorted_to_pixel(const Parameters& m, std::size_t n, In mx, In my,
                                              Out u, Out v) {
  undistorted_to_pixel_block(m, n, mx, my, u, v);
}

CAMERA_BLOCK_CLONES void reprojection_distance(Orientation o, const Parameters& m, std::size_t n,
                                               In x1, In y1, In z1, In x2, In y2, In z2,
                                               Out dist) {
  // Both points of a pair go through the same orientation; dist[i] depends only on index i of the
  // six inputs.
  if (o == kDirect) reprojection_distance_block<kDirect>(m, n, x1, y1, z1, x2, y2, z2, dist);
  else reprojection_distance_block<kMirrored>(m, n, x1, y1, z1, x2, y2, z2, dist);
}

}  // namespace unified_sphere::compiled
