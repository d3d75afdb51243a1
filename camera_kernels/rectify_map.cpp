#include "rectify_map.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "parallel_for.h"
#include "sampling.h"
#include "tap_blend.h"
#include "vector_width.h"

namespace kernels {
namespace {

using unified_sphere::Orientation;
using unified_sphere::Pixel;

// Whether a does not depend on the row (k = 0) or b on the column (k = 1),
// and for b the table of its cos and sin over the rows: the sines and
// cosines of a whole panorama then cost one evaluation per column (a, once
// per column part of a chunk, on the chunk's thread) and per row (b, here),
// with the very values a per-pixel evaluation would give (q_entry).
struct Trig {
  bool tabled = false;
  std::vector<double> cos, sin;

  Trig(const Matrix3& k_inv, int k, bool wanted, std::size_t count) {
    const int across = k == 0 ? 1 : 0;  // the other pixel coordinate's entry
    if (!wanted || k_inv.m[k][across] != 0.0) return;
    tabled = true;
    if (k == 0) return;
    cos.resize(count), sin.resize(count);
    for (std::size_t n = 0; n < count; ++n) {
      const double x = q_entry(k_inv, k, static_cast<double>(n), 0.0);
      cos[n] = std::cos(x), sin[n] = std::sin(x);
    }
  }
};

// The directions of rows [first, last) of column j, into tx, ty, tz from
// [0] on: within a column the terms that depend on the column are fixed.
template <Mode M>
inline void column_directions(const View& view, const Trig& ta, const Trig& tb, std::size_t j,
                              std::size_t first, std::size_t last, double* __restrict tx,
                              double* __restrict ty, double* __restrict tz) {
  const Matrix3 k = view.k_inv;
  const double dj = static_cast<double>(j);
  auto each = [&](auto direction) {
    for (std::size_t i = first; i < last; ++i) {
      const SpacePoint t = direction(i, static_cast<double>(i));
      tx[i - first] = t.x, ty[i - first] = t.y, tz[i - first] = t.z;
    }
  };
  if constexpr (M == Mode::perspective) {
    each([&](std::size_t, double di) {
      return SpacePoint{q_entry(k, 0, di, dj), q_entry(k, 1, di, dj), q_entry(k, 2, di, dj)};
    });
  } else if constexpr (M == Mode::cylindrical) {
    if (ta.tabled) {
      const double a = q_entry(k, 0, 0.0, dj), cos_a = std::cos(a), sin_a = std::sin(a);
      each([&](std::size_t, double di) { return cylindrical(cos_a, sin_a, q_entry(k, 1, di, dj)); });
    } else {
      each([&](std::size_t, double di) {
        const double a = q_entry(k, 0, di, dj);
        return cylindrical(std::cos(a), std::sin(a), q_entry(k, 1, di, dj));
      });
    }
  } else if constexpr (M == Mode::longlat) {
    if (ta.tabled && tb.tabled) {
      const double a = q_entry(k, 0, 0.0, dj), cos_a = std::cos(a), sin_a = std::sin(a);
      const double* cos_b = tb.cos.data();
      const double* sin_b = tb.sin.data();
      each([&](std::size_t i, double) { return longlat(cos_a, sin_a, cos_b[i], sin_b[i]); });
    } else {
      each([&](std::size_t, double di) {
        const double a = q_entry(k, 0, di, dj), b = q_entry(k, 1, di, dj);
        return longlat(std::cos(a), std::sin(a), std::cos(b), std::sin(b));
      });
    }
  } else {
    each([&](std::size_t, double di) {
      return stereographic(q_entry(k, 0, di, dj), q_entry(k, 1, di, dj));
    });
  }
}

// The pixels of n directions: a plain loop over arrays, all by value and
// restricted, that the compiler runs several lanes at a time.
template <Orientation O, class Model>
inline void project_lanes(const Model m, const Matrix3 r_inv, const Visibility s, std::size_t n,
                          const double* __restrict tx, const double* __restrict ty,
                          const double* __restrict tz, double* __restrict u,
                          double* __restrict v) {
  for (std::size_t i = 0; i < n; ++i) {
    const SpacePoint P = times(r_inv, tx[i], ty[i], tz[i]);
    const Pixel px = visible_pixel<O>(m, s, P);
    u[i] = px.u, v[i] = px.v;
  }
}

// The pixels [begin, end) of the column-major map, a column's part at a
// time, into u[0], v[0] on.
template <Mode M, Orientation O, class Model>
inline void map_range(const Model& m, const View& view, const Visibility& s, const Trig& ta,
                      const Trig& tb, std::size_t begin, std::size_t end, double* u, double* v) {
  double tx[kChunk], ty[kChunk], tz[kChunk];
  for (std::size_t n = begin; n < end;) {
    const std::size_t j = n / view.rows, first = n % view.rows;
    std::size_t last = first + (end - n) < view.rows ? first + (end - n) : view.rows;
    last = last - first > kChunk ? first + kChunk : last;
    column_directions<M>(view, ta, tb, j, first, last, tx, ty, tz);
    project_lanes<O>(m, view.r_inv, s, last - first, tx, ty, tz, u + (n - begin), v + (n - begin));
    n += last - first;
  }
}

// What a chunk of a map needs.
struct MapJob {
  const unified_sphere::Parameters& camera;
  Orientation orientation;
  const View& view;
  const Visibility& visibility;
  const Trig &ta, &tb;
};

template <Orientation O>
inline void map_chunk_oriented(const MapJob& job, std::size_t begin, std::size_t end, double* u,
                               double* v) {
  unified_sphere::with_known_distortion(job.camera, [&](const auto& m) {
    const View& w = job.view;
    const Visibility& s = job.visibility;
    switch (w.mode) {
      case Mode::perspective:
        return map_range<Mode::perspective, O>(m, w, s, job.ta, job.tb, begin, end, u, v);
      case Mode::cylindrical:
        return map_range<Mode::cylindrical, O>(m, w, s, job.ta, job.tb, begin, end, u, v);
      case Mode::longlat:
        return map_range<Mode::longlat, O>(m, w, s, job.ta, job.tb, begin, end, u, v);
      case Mode::stereographic:
        return map_range<Mode::stereographic, O>(m, w, s, job.ta, job.tb, begin, end, u, v);
    }
  });
}

inline void map_chunk_body(const MapJob& job, std::size_t begin, std::size_t end, double* u,
                           double* v) {
  if (job.orientation == unified_sphere::kDirect)
    map_chunk_oriented<unified_sphere::kDirect>(job, begin, end, u, v);
  else
    map_chunk_oriented<unified_sphere::kMirrored>(job, begin, end, u, v);
}

// The chunk's map, compiled once for each path (vector_width.h); flatten
// puts the whole loop inside each, in that path's instructions.
__attribute__((flatten)) void map_chunk_baseline(const MapJob& job, std::size_t begin,
                                                 std::size_t end, double* u, double* v) {
  map_chunk_body(job, begin, end, u, v);
}

#if KERNELS_WIDE_PATHS
__attribute__((target("avx2"), flatten)) void map_chunk_avx2(const MapJob& job, std::size_t begin,
                                                             std::size_t end, double* u,
                                                             double* v) {
  map_chunk_body(job, begin, end, u, v);
}

__attribute__((target("avx512f"), flatten)) void map_chunk_avx512(const MapJob& job,
                                                                  std::size_t begin,
                                                                  std::size_t end, double* u,
                                                                  double* v) {
  map_chunk_body(job, begin, end, u, v);
}
#endif

using MapChunk = void (*)(const MapJob&, std::size_t, std::size_t, double*, double*);

MapChunk map_chunk_for(Isa isa) {
#if KERNELS_WIDE_PATHS
  if (isa == Isa::avx512) return map_chunk_avx512;
  if (isa == Isa::avx2) return map_chunk_avx2;
#endif
  (void)isa;
  return map_chunk_baseline;
}

// Calls chunk(begin, end, fill) for the chunks [begin, end) of the map, on
// their threads; fill(b, e, u, v) writes the map's pixels [b, e) to u[0],
// v[0] on.
template <class Chunk>
void map_chunks(const unified_sphere::Parameters& camera, Orientation orientation,
                const View& view, const Visibility& visibility, unsigned threads,
                const Chunk& chunk) {
  const bool trig = view.mode == Mode::cylindrical || view.mode == Mode::longlat;
  const Trig ta(view.k_inv, 0, trig, view.cols);
  // Tables of b only together with tables of a: a mixed loop gains nothing.
  const Trig tb(view.k_inv, 1, view.mode == Mode::longlat && ta.tabled, view.rows);
  const MapJob job{camera, orientation, view, visibility, ta, tb};
  const MapChunk map_chunk = map_chunk_for(chosen_isa());
  parallel_for(view.rows * view.cols, threads, [&](std::size_t begin, std::size_t end) {
    chunk(begin, end, [&](std::size_t b, std::size_t e, double* u, double* v) {
      map_chunk(job, b, e, u, v);
    });
  });
}

// Pixels of a chunk of the fused rectification mapped and sampled together.
constexpr std::size_t kFusedPart = 256;

// The fused rectification's chunk: its map on the stack, then its pixels;
// for uint8 its taps on the stack too, blended as a plan's are.
template <std::size_t C, class T>
void rectify_in_chunks(const unified_sphere::Parameters& camera, Orientation orientation,
                       const View& view, const Visibility& visibility, const T* source,
                       ImageSize size, T fill, unsigned threads, T* out) {
  const std::size_t count = view.rows * view.cols;
  // uint8 taps hold int32 offsets: a larger image is blended exactly.
  const bool taps = std::is_same_v<T, std::uint8_t> && size.rows * size.cols <= kMostPlannedPixels;
  const Isa isa = chosen_isa();
  map_chunks(camera, orientation, view, visibility, threads,
             [=](std::size_t begin, std::size_t end, const auto& fill_map) {
               // A part of the chunk at a time: its map, taps and the
               // pixels' neighbours stay in the first-level cache.
               double u[kFusedPart], v[kFusedPart];
               for (std::size_t b = begin; b < end; b += kFusedPart) {
                 const std::size_t e = end - b < kFusedPart ? end : b + kFusedPart;
                 fill_map(b, e, u, v);
                 if constexpr (std::is_same_v<T, std::uint8_t>) {
                   if (taps) {
                     std::int32_t index[kFusedPart];
                     std::uint16_t fractions[2 * kFusedPart];
                     taps_of(isa, size, e - b, u, v, index, fractions);
                     blend_taps(isa, source, size, index, fractions, u, v, e - b, fill, count,
                                out + b);
                     continue;
                   }
                 }
                 for (std::size_t n = b; n < e; ++n)
                   sample_exact<C>(source, size, u[n - b], v[n - b], fill, count, out + n);
               }
             });
}

}  // namespace

void rectify_map(const unified_sphere::Parameters& camera, Orientation orientation,
                 const View& view, const Visibility& visibility, unsigned threads, double* u,
                 double* v) {
  map_chunks(camera, orientation, view, visibility, threads,
             [=](std::size_t begin, std::size_t end, const auto& fill_map) {
               fill_map(begin, end, u + begin, v + begin);
             });
}

template <class T>
void rectify(const unified_sphere::Parameters& camera, Orientation orientation,
             const View& view, const T* source, ImageSize size, double fill, unsigned threads,
             T* out) {
  if (size.channels == 0) return;
  const auto visibility = Visibility::of(camera.k1, camera.k2, size.rows, size.cols);
  const T fill_value = to_pixel<T>(fill);
  switch (size.channels) {
    case 1:
      return rectify_in_chunks<1>(camera, orientation, view, visibility, source, size,
                                  fill_value, threads, out);
    case 3:
      return rectify_in_chunks<3>(camera, orientation, view, visibility, source, size,
                                  fill_value, threads, out);
    default:
      return rectify_in_chunks<0>(camera, orientation, view, visibility, source, size,
                                  fill_value, threads, out);
  }
}

#define KERNELS_RECTIFY(T)                                                                  \
  template void rectify<T>(const unified_sphere::Parameters&, Orientation, const View&,     \
                           const T*, ImageSize, double, unsigned, T*);
KERNELS_RECTIFY(double)
KERNELS_RECTIFY(float)
KERNELS_RECTIFY(std::uint8_t)
KERNELS_RECTIFY(std::uint16_t)
#undef KERNELS_RECTIFY

}  // namespace kernels
