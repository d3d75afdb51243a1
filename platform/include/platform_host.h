// What a test host needs of the platform beyond the MEX interface: the error
// that mexErrMsgTxt raises, the command window, sparse marking and a count of
// the arrays that exist.
#ifndef PLATFORM_HOST_H
#define PLATFORM_HOST_H

#include <string>

#include "mex.h"

// Raised by mexErrMsgTxt; the host catches it where MATLAB would show the error.
struct MEX_API MexError {
  std::string message;
};

// Returns what mexPrintf wrote since the last call, and forgets it.
MEX_API std::string mexPlatformTakeCommandWindow();

// The mexLock calls not yet matched by mexUnlock, of every module.
MEX_API long mexPlatformLocks();

// Marks an array as sparse; its storage stays full.
MEX_API void mxPlatformSetSparse(mxArray* array, bool sparse);

// An m x n sparse array of the class with nothing stored, as a host keeps a
// sparse array of zeros of any size: its data must never be read.
MEX_API mxArray* mxPlatformCreateEmptySparse(mwSize m, mwSize n, mxClassID id);

// Number of arrays created and not yet destroyed.
MEX_API long mxPlatformLiveArrays();

#endif
