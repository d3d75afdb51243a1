// Block forms of the point operations: n points from contiguous arrays at
// once, bit for bit the per-point results (the same kernels in the same
// order). They take the camera's parameters as they are; the outputs are
// restrict pointers, so the loops know the parameters do not change while the
// outputs are written, and the object's two branches (distortion_free,
// xi == 1.0) are taken once per block. What is left is straight-line code
// that the compiler evaluates several points at a time.
#ifndef CAMERA_BLOCKS_H
#define CAMERA_BLOCKS_H

#include <cstddef>

#include "parameters.h"
#include "unified_sphere.h"

namespace unified_sphere {

using In = const double* __restrict;
using Out = double* __restrict;

// The parameters with distortion_free known at compile time: the kernels'
// test of it folds away, and the loop over the points has no branch left.
template <bool Free>
struct KnownDistortion : Parameters {
  static constexpr bool distortion_free = Free;
};

template <class Body>
inline void with_known_distortion(const Parameters& m, Body body) {
  if (m.distortion_free) body(KnownDistortion<true>{m});
  else body(KnownDistortion<false>{m});
}

// The undistorted points of n pixels: undistort<Steps> of each, bit for bit,
// taken a step at a time over all the pixels, so that the processor has the
// pixels' independent chains to overlap rather than one chain of Steps
// dependent evaluations after another.  (mx, my) may not alias (px, py).
template <int Steps, class Known>
inline void undistort_lanes(const Known& k, std::size_t n, In u, In v, Out px, Out py, Out mx,
                            Out my) {
  for (std::size_t i = 0; i < n; ++i) {
    const PlanePoint p = pixel_to_plane(k, u[i], v[i]);
    px[i] = mx[i] = p.x;
    py[i] = my[i] = p.y;
  }
  if (k.distortion_free) return;
  for (int step = 0; step < Steps; ++step) {
    for (std::size_t i = 0; i < n; ++i) {
      const PlanePoint d = displacement(k, mx[i], my[i]);
      mx[i] = px[i] - d.x;
      my[i] = py[i] - d.y;
    }
  }
}

// Pixels per chunk of undistort_block: its four arrays stay in the
// first-level cache.
constexpr std::size_t kUndistortChunk = 256;

// The undistorted point of every pixel (undistort_lanes, a chunk at a time),
// handed to `finish` with its index.
template <int Steps, class Finish>
inline void undistort_block(const Parameters& m, std::size_t n, In u, In v, Finish finish) {
  with_known_distortion(m, [&](const auto& k) {
    double px[kUndistortChunk], py[kUndistortChunk], mx[kUndistortChunk], my[kUndistortChunk];
    for (std::size_t begin = 0; begin < n; begin += kUndistortChunk) {
      const std::size_t count = n - begin < kUndistortChunk ? n - begin : kUndistortChunk;
      undistort_lanes<Steps>(k, count, u + begin, v + begin, px, py, mx, my);
      for (std::size_t i = 0; i < count; ++i) finish(begin + i, PlanePoint{mx[i], my[i]});
    }
  });
}

template <Orientation O>
inline void lift_sphere_block(const Parameters& m, std::size_t n, In u, In v, Out X, Out Y, Out Z) {
  if (m.xi == 1.0) {
    undistort_block<kSphereSteps>(m, n, u, v, [=](std::size_t i, PlanePoint p) {
      const SpacePoint s = sphere_point_unit_xi<O>(p.x, p.y);
      X[i] = s.x, Y[i] = s.y, Z[i] = s.z;
    });
  } else {
    const double xi = m.xi;
    undistort_block<kSphereSteps>(m, n, u, v, [=](std::size_t i, PlanePoint p) {
      const SpacePoint s = sphere_point_general<O>(xi, p.x, p.y);
      X[i] = s.x, Y[i] = s.y, Z[i] = s.z;
    });
  }
}

inline void lift_projective_block(const Parameters& m, std::size_t n, In u, In v, Out X, Out Y,
                                  Out Z) {
  if (m.xi == 1.0) {
    undistort_block<kProjectiveSteps>(m, n, u, v, [=](std::size_t i, PlanePoint p) {
      const SpacePoint r = ray_unit_xi(p.x, p.y);
      X[i] = r.x, Y[i] = r.y, Z[i] = r.z;
    });
  } else {
    const double xi = m.xi;
    undistort_block<kProjectiveSteps>(m, n, u, v, [=](std::size_t i, PlanePoint p) {
      const SpacePoint r = ray_general(xi, p.x, p.y);
      X[i] = r.x, Y[i] = r.y, Z[i] = r.z;
    });
  }
}

template <Orientation O>
inline void project_block(const Parameters& m, std::size_t n, In x, In y, In z, Out u, Out v) {
  with_known_distortion(m, [=](const auto& k) {
    for (std::size_t i = 0; i < n; ++i) {
      const Pixel p = project<O>(k, x[i], y[i], z[i]);
      u[i] = p.u, v[i] = p.v;
    }
  });
}

inline void project_with_jacobian_block(const Parameters& m, std::size_t n, In x, In y, In z,
                                        Out u, Out v, Out dudx, Out dvdx, Out dudy, Out dvdy,
                                        Out dudz, Out dvdz) {
  with_known_distortion(m, [=](const auto& k) {
    for (std::size_t i = 0; i < n; ++i) {
      const ProjectionJacobian j = project_with_jacobian(k, x[i], y[i], z[i]);
      u[i] = j.u, v[i] = j.v;
      dudx[i] = j.dudx, dvdx[i] = j.dvdx, dudy[i] = j.dudy, dvdy[i] = j.dvdy;
      dudz[i] = j.dudz, dvdz[i] = j.dvdz;
    }
  });
}

inline void undistorted_to_pixel_block(const Parameters& m, std::size_t n, In mx, In my, Out u,
                                       Out v) {
  with_known_distortion(m, [=](const auto& k) {
    for (std::size_t i = 0; i < n; ++i) {
      const Pixel p = undistorted_to_pixel(k, mx[i], my[i]);
      u[i] = p.u, v[i] = p.v;
    }
  });
}

template <Orientation O>
inline void reprojection_distance_block(const Parameters& m, std::size_t n, In x1, In y1, In z1,
                                        In x2, In y2, In z2, Out dist) {
  with_known_distortion(m, [=](const auto& k) {
    for (std::size_t i = 0; i < n; ++i)
      dist[i] = reprojection_distance<O>(k, x1[i], y1[i], z1[i], x2[i], y2[i], z2[i]);
  });
}

}  // namespace unified_sphere

// Where the processor has wider vectors, the block functions of the classes
// are compiled once more for them and chosen when the module is loaded; one
// binary serves every x86-64 machine, with the same bits on each.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CAMERA_BLOCK_CLONES __attribute__((target_clones("avx512f", "avx2", "default"), flatten))
#else
#define CAMERA_BLOCK_CLONES __attribute__((flatten))
#endif

#endif  // CAMERA_BLOCKS_H
