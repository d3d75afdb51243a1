// The real numeric arrays a module hands back. Octave copies every array a
// module made into storage of its own as the call returns, so that the
// call's peak memory is twice its outputs; an array Octave made itself (its
// zeros, called through the host) it hands back as it is, with the elements
// the module wrote in place. Large outputs are made so there; small ones,
// where the call into the host costs more than the copy it saves, and every
// output on hosts that keep the module's arrays, are made by the module.
#ifndef BINDING_HOST_ARRAYS_H
#define BINDING_HOST_ARRAYS_H

#include <cstddef>
#include <limits>
#include <memory>

#include "host.h"

namespace binding {

// From about half a megabyte on, zeros through the host costs less than the
// copy (measured with Octave 7).
constexpr std::size_t kHostMadeBytes = std::size_t{1} << 19;

inline std::size_t element_bytes(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    default: return 1;
  }
}

// The product of the sizes; 0 where it overflows.
inline std::size_t element_count(mwSize ndims, const mwSize* dims) {
  std::size_t n = 1;
  for (mwSize k = 0; k < ndims; ++k) {
    const auto d = static_cast<std::size_t>(dims[k]);
    if (d != 0 && n > std::numeric_limits<std::size_t>::max() / d) return 0;
    n *= d;
  }
  return n;
}

#if defined(HAVE_OCTAVE)

inline const char* class_name(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return nullptr;
  }
}

struct array_deleter {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using owned_array = std::unique_ptr<mxArray, array_deleter>;

// The array has exactly these sizes (trailing sizes of 1 aside), this class,
// real and full.
inline bool made_as_asked(const mxArray* array, mwSize ndims, const mwSize* dims, mxClassID id) {
  if (mxGetClassID(array) != id || mxIsComplex(array) || mxIsSparse(array)) return false;
  const mwSize made_dims = mxGetNumberOfDimensions(array);
  const mwSize* made = mxGetDimensions(array);
  const mwSize most = made_dims > ndims ? made_dims : ndims;
  for (mwSize k = 0; k < most; ++k) {
    const mwSize want = k < ndims ? dims[k] : 1, got = k < made_dims ? made[k] : 1;
    if (want != got) return false;
  }
  return mxGetNumberOfElements(array) == element_count(ndims, dims) && mxGetData(array) != nullptr;
}

// The host's builtin zeros of these sizes and class, or null where the host
// does not give one as asked. Exhausted memory in the host arrives as
// std::bad_alloc.
inline mxArray* host_zeros(mwSize ndims, const mwSize* dims, mxClassID id) {
  const char* name = class_name(id);
  if (name == nullptr) return nullptr;
  const mwSize listed = ndims < 2 ? 2 : ndims;  // zeros (n) would be n x n
  owned_array function(mxCreateString("zeros")), sizes(mxCreateDoubleMatrix(1, listed, mxREAL)),
      class_text(mxCreateString(name));
  if (!function || !sizes || !class_text) return nullptr;
  for (mwSize k = 0; k < listed; ++k)
    mxGetPr(sizes.get())[k] = k < ndims ? static_cast<double>(dims[k]) : 1.0;
  mxArray* in[3] = {function.get(), sizes.get(), class_text.get()};
  mxArray* out[1] = {nullptr};
  const owned_array error(mexCallMATLABWithTrap(1, out, 3, in, "builtin"));
  owned_array made(out[0]);
  if (error || !made || !made_as_asked(made.get(), ndims, dims, id)) return nullptr;
  return made.release();
}

#endif

// A real numeric array of these sizes and class, of zeros unless `written`:
// then the caller writes every element before the array is read.
inline mxArray* numeric_array(mwSize ndims, const mwSize* dims, mxClassID id, bool written) {
#if defined(HAVE_OCTAVE)
  const std::size_t n = element_count(ndims, dims);
  if (ndims > 0 && n != 0 && n >= kHostMadeBytes / element_bytes(id)) {
    if (mxArray* made = host_zeros(ndims, dims, id)) return made;
  }
#endif
  if (written) return mxCreateUninitNumericArray(ndims, dims, id, mxREAL);
  return mxCreateNumericArray(ndims, dims, id, mxREAL);
}

}  // namespace binding

#endif
