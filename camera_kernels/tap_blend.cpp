/*
 * Turns map coordinates into taps, then blends uint8 pixels from those taps; each stage has a
 * one-pixel-at-a-time loop and, where the wide paths are compiled, an AVX2 and an AVX-512 loop.
 * taps_of fills index and fractions, and blend_taps reads them back, going to the coordinates
 * again for taps that carry no usable offset. The wide loops take full blocks and leave the
 * remainder to the scalar loop, as the blends do with a block holding a tap their gathers cannot
 * serve. Both stages must get the same size, since an index is an offset into a plane with that
 * many rows.
 */
#include "tap_blend.h"

#include "sampling.h"

#if KERNELS_WIDE_PATHS
// GCC 12's AVX-512 header leaves the unused lanes of some intrinsics
// undefined on purpose, and then warns of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#endif

namespace kernels {
namespace {

// The pixels [begin, end) one at a time: the rule itself.
template <std::size_t C>
inline void blend_each(const std::uint8_t* source, const ImageSize& size,
                       const std::int32_t* index, const std::uint16_t* fractions,
                       const double* mu, const double* mv, std::size_t begin, std::size_t end,
                       std::uint8_t fill, std::size_t stride, std::uint8_t* out) {
  for (std::size_t k = begin; k < end; ++k) {
    // The fractions lie interleaved, a then b: pixel 3 reads entries 6 and 7. The coordinates are
    // passed on as pointers, so they are dereferenced only if sample_fixed falls back to the edge
    // rule.
    const Tap t{index[k], fractions[2 * k], fractions[2 * k + 1]};
    sample_fixed<C>(source, size, t, mu + k, mv + k, fill, stride, out + k);
  }
}

// Resolves the channel count once, outside the pixel loop, so that images of 1, 3 or 4 channels
// run a loop whose inner count is a compile-time constant.
void blend_baseline(const std::uint8_t* source, const ImageSize& size, const std::int32_t* index,
                    const std::uint16_t* fractions, const double* mu, const double* mv,
                    std::size_t n, std::uint8_t fill, std::size_t stride, std::uint8_t* out) {
  by_channels(size.channels, [&](auto channels) {
    constexpr std::size_t C = decltype(channels)::value;
    blend_each<C>(source, size, index, fractions, mu, mv, 0, n, fill, stride, out);
  });
}

#if KERNELS_WIDE_PATHS
// The wide paths gather four bytes at each tap's offset and four at the
// next column's (the pixel below each comes with it): only taps whose
// gathers stay inside the plane go that way, the few others pixel by pixel.
// The blend is fixed_blend's integer arithmetic on 32-bit lanes.
inline std::int64_t last_gathered(const ImageSize& size) {
  // The furthest byte a gather touches is index + rows + 3, which must be at most plane − 1. With
  // 10 rows and 8 columns the limit is 80 − 10 − 4 = 66, whose last byte is 79; inside taps at 67
  // and 68 are valid too but go pixel by pixel. The test comes before the subtraction because the
  // operands are unsigned and would wrap; −1 turns the wide loop off.
  const std::size_t plane = size.rows * size.cols;
  return plane >= size.rows + 4 ? static_cast<std::int64_t>(plane - size.rows - 4) : -1;
}

// Blends eight pixels at a time, with the channel loop inside the block so that the tap checks and
// weights are worked out once and serve each channel. Lanes hold 32-bit integers throughout.
__attribute__((target("avx2"))) void blend_avx2(const std::uint8_t* source, const ImageSize& size,
                                                const std::int32_t* index,
                                                const std::uint16_t* fractions, const double* mu,
                                                const double* mv, std::size_t n,
                                                std::uint8_t fill, std::size_t stride,
                                                std::uint8_t* out) {
  const std::size_t rows = size.rows, plane = rows * size.cols, channels = size.channels;
  const std::int64_t last = last_gathered(size);
  std::size_t k = 0;
  if (last >= 0) {
    // The narrowing to 32 bits relies on the limit stated at tap_of, that a plane holds fewer than
    // 2^31 pixels.
    const __m256i last_v = _mm256_set1_epi32(static_cast<int>(last));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i scale = _mm256_set1_epi32(static_cast<int>(kScale));
    const __m256i bytes = _mm256_set1_epi32(0xFF), low = _mm256_set1_epi32(0xFFFF);
    // Half of the final divisor 2^22, added before the shift so that it rounds to nearest.
    const __m256i half = _mm256_set1_epi32(1 << (2 * kFractionBits - 1));
    // Byte 0 of each 32-bit lane to the first four bytes of its 128-bit half,
    // then the two halves' first four bytes side by side.
    const __m256i pick = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1);
    // Each half of the register has its four result bytes in its first 32-bit lane, lanes 0 and 4;
    // these are brought to the bottom. The other selectors only fetch zeros, which are not stored.
    const __m256i join = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
    for (; k + 8 <= n; k += 8) {
      const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k));
      // Signed comparisons catch kFill and kEdge (both negative) together with offsets too near
      // the plane's end.
      const __m256i outside =
          _mm256_or_si256(_mm256_cmpgt_epi32(zero, idx), _mm256_cmpgt_epi32(idx, last_v));
      // One unsuitable lane sends all eight pixels through the scalar rule, which picks fill, edge
      // or inside for each. The gathers must not run before this test, as they would read outside
      // the plane.
      if (!_mm256_testz_si256(outside, outside)) {
        by_channels(channels, [&](auto c) {
          blend_each<decltype(c)::value>(source, size, index, fractions, mu, mv, k, k + 8, fill,
                                         stride, out);
        });
        continue;
      }
      // One 32-bit lane takes a pixel's pair of fractions: on little-endian x86, a is the low half
      // and b the high half.
      const __m256i ab = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions + 2 * k));
      // Same clamp as in sample_fixed: a fraction above kScale would make the complementary weight
      // below wrap around. kScale itself is legitimate, since a fraction just under 1 rounds up to
      // 2048 and puts the full weight on the next column.
      const __m256i a = _mm256_min_epu32(_mm256_and_si256(ab, low), scale);
      const __m256i b = _mm256_min_epu32(_mm256_srli_epi32(ab, 16), scale);
      const __m256i not_a = _mm256_sub_epi32(scale, a), not_b = _mm256_sub_epi32(scale, b);
      const std::uint8_t* p = source;
      for (std::size_t c = 0; c < channels; ++c, p += plane) {
        // Scale 1 makes the indices byte offsets. Planes are stored column by column, so byte 0 of
        // a lane is the tap's pixel and byte 1 the one in the row below; bytes 2 and 3 are masked
        // away.
        const __m256i left = _mm256_i32gather_epi32(reinterpret_cast<const int*>(p), idx, 1);
        const __m256i right =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(p + rows), idx, 1);
        const __m256i p00 = _mm256_and_si256(left, bytes);
        const __m256i p01 = _mm256_and_si256(_mm256_srli_epi32(left, 8), bytes);
        const __m256i p10 = _mm256_and_si256(right, bytes);
        const __m256i p11 = _mm256_and_si256(_mm256_srli_epi32(right, 8), bytes);
        const __m256i top =
            _mm256_add_epi32(_mm256_mullo_epi32(p00, not_a), _mm256_mullo_epi32(p10, a));
        const __m256i bottom =
            _mm256_add_epi32(_mm256_mullo_epi32(p01, not_a), _mm256_mullo_epi32(p11, a));
        // The sum cannot overflow: the weights total 2^22, so it is at most 255 · 2^22 + 2^21,
        // below 2^31. For example, p00 = 100, p10 = 200, a = 512, b = 0 give top = 256000, then
        // 524288000 + 2097152, which shifts down to 125.
        const __m256i sum = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(top, not_b), _mm256_mullo_epi32(bottom, b)), half);
        const __m256i value = _mm256_srli_epi32(sum, 2 * kFractionBits);
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(value, pick), join);
        // Writes exactly eight bytes, so a block never spills past its own pixels in the channel's
        // row of output.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + c * stride + k),
                         _mm256_castsi256_si128(packed));
      }
    }
  }
  // Finishes the fewer than eight pixels left over, or the whole run when the plane was too small
  // for gathers and k is still 0.
  by_channels(channels, [&](auto c) {
    blend_each<decltype(c)::value>(source, size, index, fractions, mu, mv, k, n, fill, stride, out);
  });
}

// The same steps as blend_avx2 on sixteen pixels, with mask registers in place of vector
// comparisons. A change to the arithmetic in one must be made in the other and in fixed_blend, or
// the paths stop agreeing.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void blend_avx512(
    const std::uint8_t* source, const ImageSize& size, const std::int32_t* index,
    const std::uint16_t* fractions, const double* mu, const double* mv, std::size_t n,
    std::uint8_t fill, std::size_t stride, std::uint8_t* out) {
  const std::size_t rows = size.rows, plane = rows * size.cols, channels = size.channels;
  const std::int64_t last = last_gathered(size);
  std::size_t k = 0;
  if (last >= 0) {
    const __m512i last_v = _mm512_set1_epi32(static_cast<int>(last));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i scale = _mm512_set1_epi32(static_cast<int>(kScale));
    const __m512i bytes = _mm512_set1_epi32(0xFF), low = _mm512_set1_epi32(0xFFFF);
    const __m512i half = _mm512_set1_epi32(1 << (2 * kFractionBits - 1));
    for (; k + 16 <= n; k += 16) {
      const __m512i idx = _mm512_loadu_si512(index + k);
      const __mmask16 inside =
          _mm512_cmpge_epi32_mask(idx, zero) & _mm512_cmple_epi32_mask(idx, last_v);
      // A set bit means the lane can be gathered, the reverse of the AVX2 mask, so all sixteen
      // bits are required.
      if (inside != 0xFFFF) {
        by_channels(channels, [&](auto c) {
          blend_each<decltype(c)::value>(source, size, index, fractions, mu, mv, k, k + 16, fill,
                                         stride, out);
        });
        continue;
      }
      const __m512i ab = _mm512_loadu_si512(fractions + 2 * k);
      const __m512i a = _mm512_min_epu32(_mm512_and_si512(ab, low), scale);
      const __m512i b = _mm512_min_epu32(_mm512_srli_epi32(ab, 16), scale);
      const __m512i not_a = _mm512_sub_epi32(scale, a), not_b = _mm512_sub_epi32(scale, b);
      const std::uint8_t* p = source;
      for (std::size_t c = 0; c < channels; ++c, p += plane) {
        const __m512i left = _mm512_i32gather_epi32(idx, p, 1);
        const __m512i right = _mm512_i32gather_epi32(idx, p + rows, 1);
        const __m512i p00 = _mm512_and_si512(left, bytes);
        const __m512i p01 = _mm512_and_si512(_mm512_srli_epi32(left, 8), bytes);
        const __m512i p10 = _mm512_and_si512(right, bytes);
        const __m512i p11 = _mm512_and_si512(_mm512_srli_epi32(right, 8), bytes);
        const __m512i top =
            _mm512_add_epi32(_mm512_mullo_epi32(p00, not_a), _mm512_mullo_epi32(p10, a));
        const __m512i bottom =
            _mm512_add_epi32(_mm512_mullo_epi32(p01, not_a), _mm512_mullo_epi32(p11, a));
        const __m512i sum = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(top, not_b), _mm512_mullo_epi32(bottom, b)), half);
        const __m512i value = _mm512_srli_epi32(sum, 2 * kFractionBits);
        // The conversion keeps the low byte of each lane, which loses nothing because the rounded
        // blend is at most 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * stride + k),
                         _mm512_cvtepi32_epi8(value));
      }
    }
  }
  by_channels(channels, [&](auto c) {
    blend_each<decltype(c)::value>(source, size, index, fractions, mu, mv, k, n, fill, stride, out);
  });
}
#endif

void taps_baseline(const ImageSize& size, std::size_t n, const double* u, const double* v,
                   std::int32_t* index, std::uint16_t* fractions) {
  // Fill taps get zero fractions from tap_of, and the wide versions mask theirs to match.
  for (std::size_t k = 0; k < n; ++k) {
    const Tap t = tap_of(u[k], v[k], size);
    index[k] = t.index, fractions[2 * k] = t.a, fractions[2 * k + 1] = t.b;
  }
}

#if KERNELS_WIDE_PATHS
// tap_of on several pixels at a time: the image's extent as masks, the
// coordinates clamped to [−1, cols] and [−1, rows] (NaN to −1, where the
// tap is the fill) so that every lane converts, floor by rounding down.
// Inside the image floor is tap_of's truncation; the offset row + column ·
// rows is exact in double.
__attribute__((target("avx2"))) void taps_avx2(const ImageSize& size, std::size_t n,
                                               const double* u, const double* v,
                                               std::int32_t* index, std::uint16_t* fractions) {
  const __m256d cols = _mm256_set1_pd(static_cast<double>(size.cols));
  const __m256d rows = _mm256_set1_pd(static_cast<double>(size.rows));
  const __m256d one = _mm256_set1_pd(1.0), minus_one = _mm256_set1_pd(-1.0);
  const __m256d zero = _mm256_setzero_pd(), scale = _mm256_set1_pd(kScale);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d last_col = _mm256_sub_pd(cols, one), last_row = _mm256_sub_pd(rows, one);
  const __m128i edge = _mm_set1_epi32(kEdge), fill = _mm_set1_epi32(kFill);
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256d x = _mm256_loadu_pd(u + k), y = _mm256_loadu_pd(v + k);
    // Ordered comparisons are false for NaN, so it fails both this mask and the next. The upper
    // bounds are strict because the next column and row must exist: with 4 columns, u = 2.9 is
    // inside and u = 3.0 is an edge.
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ), _mm256_cmp_pd(x, last_col, _CMP_LT_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(y, zero, _CMP_GE_OQ), _mm256_cmp_pd(y, last_row, _CMP_LT_OQ)));
    const __m256d reach = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, minus_one, _CMP_GT_OQ), _mm256_cmp_pd(x, cols, _CMP_LT_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(y, minus_one, _CMP_GT_OQ), _mm256_cmp_pd(y, rows, _CMP_LT_OQ)));
    // The operand order matters: max returns its second operand when either is NaN, so −1 must
    // come second to replace it.
    const __m256d xs = _mm256_min_pd(_mm256_max_pd(x, minus_one), cols);
    const __m256d ys = _mm256_min_pd(_mm256_max_pd(y, minus_one), rows);
    const __m256d x0 = _mm256_floor_pd(xs), y0 = _mm256_floor_pd(ys);
    // Zeroes the offset of lanes that are not inside, where it would mean nothing.
    const __m256d offset = _mm256_and_pd(_mm256_add_pd(y0, _mm256_mul_pd(x0, rows)), inside);
    // Adding a half and truncating later rounds as tap_of does. For u = −0.25 the floor is −1 and
    // the fraction 0.75, giving 1536.5 and so 1536.
    const __m256d a = _mm256_and_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(xs, x0), scale), half), reach);
    const __m256d b = _mm256_and_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(ys, y0), scale), half), reach);
    // The 64-bit masks narrowed to 32 bits a lane, as the offsets are.
    const __m128i in32 = _mm256_cvtpd_epi32(_mm256_and_pd(inside, one));
    const __m128i reach32 = _mm256_cvtpd_epi32(_mm256_and_pd(reach, one));
    const __m128i outside = _mm_blendv_epi8(fill, edge, _mm_cmpeq_epi32(reach32, _mm_set1_epi32(1)));
    // Inside wins over edge, and edge over fill. With 10 rows, u = 2.25 and v = 1.5 store offset 1
    // + 2 · 10 = 21, with fractions 512 and 1024.
    const __m128i at = _mm_blendv_epi8(outside, _mm256_cvttpd_epi32(offset),
                                       _mm_cmpeq_epi32(in32, _mm_set1_epi32(1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + k), at);
    // Neither fraction exceeds 2048, so b shifted by 16 cannot overlap a, and the store lays them
    // out as a, b pairs.
    const __m128i ab = _mm_or_si128(_mm256_cvttpd_epi32(a), _mm_slli_epi32(_mm256_cvttpd_epi32(b), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fractions + 2 * k), ab);
  }
  // Pixels are independent, so the remainder is simply a shorter run with each pointer moved on;
  // fractions advances by two entries a pixel.
  taps_baseline(size, n - k, u + k, v + k, index + k, fractions + 2 * k);
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void taps_avx512(const ImageSize& size,
                                                             std::size_t n, const double* u,
                                                             const double* v, std::int32_t* index,
                                                             std::uint16_t* fractions) {
  const __m512d cols = _mm512_set1_pd(static_cast<double>(size.cols));
  const __m512d rows = _mm512_set1_pd(static_cast<double>(size.rows));
  const __m512d one = _mm512_set1_pd(1.0), minus_one = _mm512_set1_pd(-1.0);
  const __m512d zero = _mm512_setzero_pd(), scale = _mm512_set1_pd(kScale);
  const __m512d half = _mm512_set1_pd(0.5);
  const __m512d last_col = _mm512_sub_pd(cols, one), last_row = _mm512_sub_pd(rows, one);
  const __m256i edge = _mm256_set1_epi32(kEdge), fill = _mm256_set1_epi32(kFill);
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m512d x = _mm512_loadu_pd(u + k), y = _mm512_loadu_pd(v + k);
    const __mmask8 inside =
        _mm512_cmp_pd_mask(x, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(x, last_col, _CMP_LT_OQ) &
        _mm512_cmp_pd_mask(y, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(y, last_row, _CMP_LT_OQ);
    const __mmask8 reach =
        _mm512_cmp_pd_mask(x, minus_one, _CMP_GT_OQ) & _mm512_cmp_pd_mask(x, cols, _CMP_LT_OQ) &
        _mm512_cmp_pd_mask(y, minus_one, _CMP_GT_OQ) & _mm512_cmp_pd_mask(y, rows, _CMP_LT_OQ);
    const __m512d xs = _mm512_min_pd(_mm512_max_pd(x, minus_one), cols);
    const __m512d ys = _mm512_min_pd(_mm512_max_pd(y, minus_one), rows);
    // With no scale bits in the control value this rounds to a whole number, downwards, and so is
    // floor.
    const __m512d x0 = _mm512_roundscale_pd(xs, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d y0 = _mm512_roundscale_pd(ys, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d offset = _mm512_maskz_mov_pd(inside, _mm512_add_pd(y0, _mm512_mul_pd(x0, rows)));
    const __m512d a = _mm512_maskz_mov_pd(
        reach, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(xs, x0), scale), half));
    const __m512d b = _mm512_maskz_mov_pd(
        reach, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(ys, y0), scale), half));
    // The inside lanes also lie within reach and are first marked as edge; the next step must
    // follow to overwrite them with their offsets.
    const __m256i outside = _mm256_mask_mov_epi32(fill, reach, edge);
    const __m256i at = _mm256_mask_mov_epi32(outside, inside, _mm512_cvttpd_epi32(offset));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + k), at);
    const __m256i ab = _mm256_or_si256(_mm512_cvttpd_epi32(a),
                                       _mm256_slli_epi32(_mm512_cvttpd_epi32(b), 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fractions + 2 * k), ab);
  }
  taps_baseline(size, n - k, u + k, v + k, index + k, fractions + 2 * k);
}
#endif

}  // namespace

// The path is taken as given, with no check against the processor: isa must be one it supports,
// such as chosen_isa returns.
void taps_of(Isa isa, const ImageSize& size, std::size_t n, const double* u, const double* v,
             std::int32_t* index, std::uint16_t* fractions) {
#if KERNELS_WIDE_PATHS
  if (isa == Isa::avx512) return taps_avx512(size, n, u, v, index, fractions);
  if (isa == Isa::avx2) return taps_avx2(size, n, u, v, index, fractions);
#endif
  (void)isa;
  taps_baseline(size, n, u, v, index, fractions);
}

void blend_taps(Isa isa, const std::uint8_t* source, const ImageSize& size,
                const std::int32_t* index, const std::uint16_t* fractions, const double* mu,
                const double* mv, std::size_t n, std::uint8_t fill, std::size_t stride,
                std::uint8_t* out) {
  // With no channels there is nothing to write, so the taps are not walked at all.
  if (size.channels == 0) return;
#if KERNELS_WIDE_PATHS
  if (isa == Isa::avx512) return blend_avx512(source, size, index, fractions, mu, mv, n, fill, stride, out);
  if (isa == Isa::avx2) return blend_avx2(source, size, index, fractions, mu, mv, n, fill, stride, out);
#endif
  (void)isa;
  blend_baseline(source, size, index, fractions, mu, mv, n, fill, stride, out);
}

}  // namespace kernels

#if KERNELS_WIDE_PATHS
#pragma GCC diagnostic pop
#endif
