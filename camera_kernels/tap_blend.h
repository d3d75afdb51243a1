// The taps of a run of pixels and the uint8 pixels of a run of taps
// (sampling.h), on the path of one instruction set (vector_width.h); every
// path gives the same bytes.
#ifndef CAMERA_KERNELS_TAP_BLEND_H
#define CAMERA_KERNELS_TAP_BLEND_H

#include <cstddef>
#include <cstdint>

#include "remap.h"
#include "vector_width.h"

namespace kernels {

// Pixels [0, n) of the taps index[k], fractions[2k], [2k + 1] (the map mu,
// mv read for edge taps only) into out[k + c * stride] for channel c.
void blend_taps(Isa isa, const std::uint8_t* source, const ImageSize& size,
                const std::int32_t* index, const std::uint16_t* fractions, const double* mu,
                const double* mv, std::size_t n, std::uint8_t fill, std::size_t stride,
                std::uint8_t* out);

// The taps of n pixels of a map (tap_of of each) on the path of isa.
void taps_of(Isa isa, const ImageSize& size, std::size_t n, const double* u, const double* v,
             std::int32_t* index, std::uint16_t* fractions);

}  // namespace kernels

#endif  // CAMERA_KERNELS_TAP_BLEND_H
