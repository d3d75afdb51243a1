// Views handled on several threads, one view at a time per thread, on the
// project's thread loop: each call of the body writes only its own view's
// results, so that results do not depend on the thread count. The body must
// not call the MEX host. An exception of the body is raised again on the
// calling thread once every thread is done.
#ifndef CAMERA_DETECTION_PARALLEL_VIEWS_H
#define CAMERA_DETECTION_PARALLEL_VIEWS_H

#include <cstddef>

#include "camera_kernels/parallel_for.h"

namespace detection {

// body(view) for every view in [0, views), on up to `threads` threads (0:
// one per processor).
template <class Body>
void parallel_views(std::size_t views, unsigned threads, Body body) {
  kernels::parallel_for(
      views, threads,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; ++v) body(v);
      },
      1);
}

}  // namespace detection

#endif
