// The MEX interface of the host the module is built for: the project's own
// platform layer, or the installed Octave's. The binding code uses the host's
// types (mwSize, mxChar) and never assumes their widths.
#ifndef BINDING_HOST_H
#define BINDING_HOST_H

#include "mex.h"

#endif
