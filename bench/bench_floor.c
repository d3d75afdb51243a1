/* The floor of a module call: a MEX function that takes the arguments it is
   given and makes as many double outputs as are asked for, each the size of
   its last argument, and does nothing else.  What a module call costs beyond
   this is the module's own work. */
#include "mex.h"

void mexFunction (int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
  int k;
  if (nrhs < 1)
    mexErrMsgTxt ("bench_floor: the last argument gives the size of the outputs");
  for (k = 0; k < (nlhs > 1 ? nlhs : 1); k++)
    plhs[k] = mxCreateNumericArray (mxGetNumberOfDimensions (prhs[nrhs - 1]),
                                    mxGetDimensions (prhs[nrhs - 1]),
                                    mxDOUBLE_CLASS, mxREAL);
}
