// The two symbols a module exports.
#include "gateway.h"

extern "C" {

__attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                        const mxArray* prhs[]) {
  // The arguments pass unshifted: prhs[0] is still the function ID, and nrhs counts it.
  binding::module_gateway(nlhs, plhs, nrhs, prhs);
}

// The string has static storage, so callers must not free it.
__attribute__((visibility("default"))) const char* mexVersion() { return "MATLAB R14 native"; }
}
