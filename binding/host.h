// The MEX interface of the host the module is built for: the project's own
// platform layer, or the installed Octave's. The binding code uses the host's
// types (mwSize, mxChar) and never assumes their widths.
#ifndef BINDING_HOST_H
#define BINDING_HOST_H

#include <cstddef>

#include "mex.h"

namespace binding {

// Octave keeps an argument in its own form (a range 0:5, a diagonal matrix
// eye (3), a complex array) until a module asks for its data, then converts
// it; dimensions asked for before that are cached in the old form and lost
// with it (about 80 bytes per argument and call). So the data of an
// argument is asked for before anything else is asked of it. Not for a
// large array: the conversion would make it whole (16 GB for 1:2e9) before
// its tests, which may refuse it; beside its size the bytes lost are
// nothing. Other hosts hand out their storage as it is.
constexpr std::size_t kReadFirstElements = std::size_t{1} << 16;

inline void read_storage_first(const mxArray* array) {
  switch (mxGetClassID(array)) {
    case mxDOUBLE_CLASS: case mxSINGLE_CLASS: case mxINT8_CLASS: case mxUINT8_CLASS:
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS:
    case mxINT64_CLASS: case mxUINT64_CLASS: case mxCHAR_CLASS: case mxLOGICAL_CLASS: break;
    default: return;  // cells, structures, objects: no data a module reads
  }
  if (mxIsSparse(array) || mxGetNumberOfElements(array) > kReadFirstElements) return;
  (void)mxGetData(array);
  if (mxIsComplex(array)) (void)mxGetImagData(array);
}

}  // namespace binding

#endif
