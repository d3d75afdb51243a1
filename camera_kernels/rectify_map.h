// The rectification map of a view: for every output pixel the source pixel
// (u, v) of the camera that its direction projects to, or NaN where the
// direction has no image (views.h, visibility.h). The maps are column-major,
// rows x cols, as the host keeps its arrays.
#ifndef CAMERA_KERNELS_RECTIFY_MAP_H
#define CAMERA_KERNELS_RECTIFY_MAP_H

#include <cstddef>
#include <cstdint>

#include "camera/blocks.h"
#include "remap.h"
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

// The fused rectification: the view of the image `source` (of `size`,
// whose extent the view's pixels must lie in), each output pixel's source
// pixel found and sampled in one pass, without a map in memory. out holds
// rows·cols pixels a channel; it is remap of the view's map made with the
// image's size, to the bit, for every class but uint8, which is sampled as
// remap_planned samples it. Any thread count gives the same bits.
template <class T>
void rectify(const unified_sphere::Parameters& camera, unified_sphere::Orientation orientation,
             const View& view, const T* source, ImageSize size, double fill, unsigned threads,
             T* out);

}  // namespace kernels

#endif
