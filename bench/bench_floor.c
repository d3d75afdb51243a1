/* The floor of a module call: a MEX function that takes the arguments it is
   given and makes as many double outputs as are asked for, each the size of
   its last argument, and does nothing else.  What a module call costs beyond
   this is the module's own work.  Built three times: bench_floor makes its
   outputs filled with zeros (mxCreateNumericArray) and leaves them so;
   bench_floor_written (WRITTEN defined) also writes every element once, as a
   module writes its results; bench_floor_unfilled (WRITTEN and UNFILLED)
   writes every element of outputs made without the fill of zeros
   (mxCreateUninitNumericArray), as the modules make the outputs they write
   completely. */
#include "mex.h"

#ifdef UNFILLED
#define CREATE mxCreateUninitNumericArray
#else
#define CREATE mxCreateNumericArray
#endif

void mexFunction (int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
  int k;
  if (nrhs < 1)
    mexErrMsgTxt ("bench_floor: the last argument gives the size of the outputs");
  for (k = 0; k < (nlhs > 1 ? nlhs : 1); k++)
    {
      plhs[k] = CREATE (mxGetNumberOfDimensions (prhs[nrhs - 1]),
                        mxGetDimensions (prhs[nrhs - 1]), mxDOUBLE_CLASS, mxREAL);
#ifdef WRITTEN
      {
        double *out = mxGetPr (plhs[k]);
        size_t i, n = mxGetNumberOfElements (plhs[k]);
        for (i = 0; i < n; i++)
          out[i] = 1.0;
      }
#endif
    }
}
