#include "rectify_map.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "parallel_for.h"
#include "sampling.h"

namespace kernels {
namespace {

using unified_sphere::Orientation;
using unified_sphere::Pixel;

// cos and sin of a over the columns (or of b over the rows), where a does
// not depend on the row (b on the column): the sines and cosines of a whole
// panorama then cost one evaluation per column and row, with the very values
// a per-pixel evaluation would give (q_entry).
struct Trig {
  bool tabled = false;
  std::vector<double> cos, sin;

  Trig(const Matrix3& k_inv, int k, bool wanted, std::size_t count) {
    const int across = k == 0 ? 1 : 0;  // the other pixel coordinate's entry
    if (!wanted || k_inv.m[k][across] != 0.0) return;
    tabled = true;
    cos.resize(count), sin.resize(count);
    for (std::size_t n = 0; n < count; ++n) {
      const double x = k == 0 ? q_entry(k_inv, k, 0.0, static_cast<double>(n))
                              : q_entry(k_inv, k, static_cast<double>(n), 0.0);
      cos[n] = std::cos(x), sin[n] = std::sin(x);
    }
  }
};

// Rows [first, last) of one column, written from uc[0] and vc[0] on: all by
// value and the maps restricted, so that the compiler may run several rows
// at a time.
template <Orientation O, class Model, class Direction>
void map_column(const Model m, const Matrix3 r_inv, const Visibility s, const Direction direction,
                const std::size_t first, const std::size_t last, double* __restrict uc,
                double* __restrict vc) {
  for (std::size_t i = first; i < last; ++i) {
    const SpacePoint t = direction(i, static_cast<double>(i));
    const SpacePoint P = times(r_inv, t.x, t.y, t.z);
    const Pixel px = visible_pixel<O>(m, s, P);
    uc[i - first] = px.u, vc[i - first] = px.v;
  }
}

// The pixels [begin, end) of the column-major map, column by column, into
// u[0], v[0] on: within a column the direction's terms that depend on the
// column are fixed.
template <Mode M, Orientation O, class Model>
void map_range(const Model& model, const View& the_view, const Visibility& visibility,
               const Trig& ta, const Trig& tb, std::size_t begin, std::size_t end, double* u,
               double* v) {
  // Copies, so that the compiler knows the stores to the maps leave them be.
  const Model m = model;
  const View view = the_view;
  const Visibility s = visibility;
  for (std::size_t n = begin; n < end;) {
    const std::size_t j = n / view.rows, first = n % view.rows;
    const std::size_t last = first + (end - n) < view.rows ? first + (end - n) : view.rows;
    const double dj = static_cast<double>(j);
    double* uc = u + (n - begin);
    double* vc = v + (n - begin);
    auto column = [&](auto direction) {
      map_column<O>(m, view.r_inv, s, direction, first, last, uc, vc);
    };
    const Matrix3 k = view.k_inv;
    if constexpr (M == Mode::perspective) {
      column([=](std::size_t, double di) {
        return SpacePoint{q_entry(k, 0, di, dj), q_entry(k, 1, di, dj), q_entry(k, 2, di, dj)};
      });
    } else if constexpr (M == Mode::cylindrical) {
      if (ta.tabled) {
        const double cos_a = ta.cos[j], sin_a = ta.sin[j];
        column([=](std::size_t, double di) { return cylindrical(cos_a, sin_a, q_entry(k, 1, di, dj)); });
      } else {
        column([=](std::size_t, double di) {
          const double a = q_entry(k, 0, di, dj);
          return cylindrical(std::cos(a), std::sin(a), q_entry(k, 1, di, dj));
        });
      }
    } else if constexpr (M == Mode::longlat) {
      if (ta.tabled && tb.tabled) {
        const double cos_a = ta.cos[j], sin_a = ta.sin[j];
        const double* cos_b = tb.cos.data();
        const double* sin_b = tb.sin.data();
        column([=](std::size_t i, double) { return longlat(cos_a, sin_a, cos_b[i], sin_b[i]); });
      } else {
        column([=](std::size_t, double di) {
          const double a = q_entry(k, 0, di, dj), b = q_entry(k, 1, di, dj);
          return longlat(std::cos(a), std::sin(a), std::cos(b), std::sin(b));
        });
      }
    } else {
      column([=](std::size_t, double di) {
        return stereographic(q_entry(k, 0, di, dj), q_entry(k, 1, di, dj));
      });
    }
    n += last - first;
  }
}

// Calls chunk(begin, end, fill) for the chunks [begin, end) of the map, on
// their threads; fill(u, v) writes the chunk's map to u[0], v[0] on.
template <Mode M, Orientation O, class Chunk>
void map_all(const unified_sphere::Parameters& camera, const View& view, const Visibility& s,
             unsigned threads, const Chunk& chunk) {
  const bool trig = M == Mode::cylindrical || M == Mode::longlat;
  const Trig ta(view.k_inv, 0, trig, view.cols);
  // Tables of b only together with tables of a: a mixed loop gains nothing.
  Trig tb(view.k_inv, 1, M == Mode::longlat && ta.tabled, view.rows);
  unified_sphere::with_known_distortion(camera, [&](const auto& m) {
    parallel_for(view.rows * view.cols, threads, [&](std::size_t begin, std::size_t end) {
      chunk(begin, end, [&](double* u, double* v) {
        map_range<M, O>(m, view, s, ta, tb, begin, end, u, v);
      });
    });
  });
}

template <Orientation O, class Chunk>
void map_oriented(const unified_sphere::Parameters& camera, const View& view,
                  const Visibility& s, unsigned threads, const Chunk& chunk) {
  switch (view.mode) {
    case Mode::perspective: return map_all<Mode::perspective, O>(camera, view, s, threads, chunk);
    case Mode::cylindrical: return map_all<Mode::cylindrical, O>(camera, view, s, threads, chunk);
    case Mode::longlat: return map_all<Mode::longlat, O>(camera, view, s, threads, chunk);
    case Mode::stereographic:
      return map_all<Mode::stereographic, O>(camera, view, s, threads, chunk);
  }
}

template <class Chunk>
void map_chunks(const unified_sphere::Parameters& camera, Orientation orientation,
                const View& view, const Visibility& visibility, unsigned threads,
                const Chunk& chunk) {
  if (orientation == unified_sphere::kDirect)
    map_oriented<unified_sphere::kDirect>(camera, view, visibility, threads, chunk);
  else
    map_oriented<unified_sphere::kMirrored>(camera, view, visibility, threads, chunk);
}

// The fused rectification's chunk: its map on the stack, then its pixels.
template <std::size_t C, class T>
void rectify_in_chunks(const unified_sphere::Parameters& camera, Orientation orientation,
                       const View& view, const Visibility& visibility, const T* source,
                       ImageSize size, T fill, unsigned threads, T* out) {
  const std::size_t count = view.rows * view.cols;
  // uint8 taps hold int32 offsets: a larger image is blended exactly.
  const bool taps = std::is_same_v<T, std::uint8_t> && size.rows * size.cols <= kMostPlannedPixels;
  map_chunks(camera, orientation, view, visibility, threads,
             [=](std::size_t begin, std::size_t end, const auto& fill_map) {
               double u[kChunk], v[kChunk];
               fill_map(u, v);
               for (std::size_t n = begin; n < end; ++n) {
                 const std::size_t k = n - begin;
                 if constexpr (std::is_same_v<T, std::uint8_t>) {
                   if (taps) {
                     sample_fixed<C>(source, size, tap_of(u[k], v[k], size), u + k, v + k,
                                     fill, count, out + n);
                     continue;
                   }
                 }
                 sample_exact<C>(source, size, u[k], v[k], fill, count, out + n);
               }
             });
}

}  // namespace

void rectify_map(const unified_sphere::Parameters& camera, Orientation orientation,
                 const View& view, const Visibility& visibility, unsigned threads, double* u,
                 double* v) {
  map_chunks(camera, orientation, view, visibility, threads,
             [=](std::size_t begin, std::size_t, const auto& fill_map) {
               fill_map(u + begin, v + begin);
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
