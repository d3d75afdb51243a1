// The rectification map of a view: for every output pixel the source pixel
// (u, v) of the camera that its direction projects to, or NaN where the
// direction has no image (views.h, visibility.h). The maps are column-major,
// rows x cols, as the host keeps its arrays.
#ifndef CAMERA_KERNELS_RECTIFY_MAP_H
#define CAMERA_KERNELS_RECTIFY_MAP_H

#include <cstddef>

#include "camera/blocks.h"
#include "views.h"
#include "visibility.h"

namespace kernels {

struct View {
  Mode mode;
  Matrix3 k_inv;  // Knew⁻¹
  Matrix3 r_inv;  // R⁻¹
  std::size_t rows, cols;
};

// u and v hold rows·cols values each. Any thread count gives the same bits.
void rectify_map(const unified_sphere::Parameters& camera, unified_sphere::Orientation orientation,
                 const View& view, const Visibility& visibility, unsigned threads, double* u,
                 double* v);

}  // namespace kernels

#endif
