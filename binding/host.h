// The MEX interface of the host the module is built for: the project's own
// platform layer, or the installed Octave's. The binding code uses the host's
// types (mwSize, mxChar) and never assumes their widths.
#ifndef BINDING_HOST_H
#define BINDING_HOST_H

#include "mex.h"

namespace binding {

// Octave keeps an argument in its own form until a module asks for its data,
// then converts it; dimensions asked for before that are cached in the old
// form and lost with it (about 80 bytes per call for a complex array). The
// data of a full complex double array, which a module reads whenever it
// passes its class test, is therefore asked for before anything else. Other
// hosts hand out their storage as it is.
inline const mxArray* read_complex_storage_first(const mxArray* array) {
  if (mxIsComplex(array) && mxIsDouble(array) && !mxIsSparse(array)) (void)mxGetPi(array);
  return array;
}

}  // namespace binding

#endif
