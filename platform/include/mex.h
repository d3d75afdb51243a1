/* The project's own MEX platform interface: the array and MEX operations the
 * modules call, with MATLAB's usual names, types and constant values. */
#ifndef PLATFORM_MEX_H
#define PLATFORM_MEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MEX_PLATFORM_BUILD)
#define MEX_API __attribute__((visibility("default")))
#else
#define MEX_API
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
typedef uint16_t mxChar; /* one 16-bit character unit */
typedef uint8_t mxLogical;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* libmex */
MEX_API void mexErrMsgTxt(const char* message) __attribute__((noreturn));
MEX_API int mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* Keep the calling module loaded until as many mexUnlock calls as mexLock. */
MEX_API void mexLock(void);
MEX_API void mexUnlock(void);

/* libmx: inspection */
MEX_API mwSize mxGetNumberOfDimensions(const mxArray* array);
MEX_API const mwSize* mxGetDimensions(const mxArray* array);
MEX_API size_t mxGetM(const mxArray* array);
MEX_API size_t mxGetN(const mxArray* array);
MEX_API size_t mxGetNumberOfElements(const mxArray* array);
MEX_API mxClassID mxGetClassID(const mxArray* array);
MEX_API bool mxIsDouble(const mxArray* array);
MEX_API bool mxIsSingle(const mxArray* array);
MEX_API bool mxIsComplex(const mxArray* array);
MEX_API bool mxIsChar(const mxArray* array);
MEX_API bool mxIsLogical(const mxArray* array);
MEX_API bool mxIsCell(const mxArray* array);
MEX_API bool mxIsSparse(const mxArray* array);
MEX_API bool mxIsInt8(const mxArray* array);
MEX_API bool mxIsUint8(const mxArray* array);
MEX_API bool mxIsInt16(const mxArray* array);
MEX_API bool mxIsUint16(const mxArray* array);
MEX_API bool mxIsInt32(const mxArray* array);
MEX_API bool mxIsUint32(const mxArray* array);
MEX_API bool mxIsInt64(const mxArray* array);
MEX_API bool mxIsUint64(const mxArray* array);

/* libmx: data */
MEX_API double mxGetScalar(const mxArray* array);
MEX_API double* mxGetPr(const mxArray* array);
MEX_API double* mxGetPi(const mxArray* array);
MEX_API void* mxGetData(const mxArray* array);
MEX_API void* mxGetImagData(const mxArray* array);
MEX_API int mxGetString(const mxArray* array, char* buffer, mwSize length);

/* libmx: creation and release */
MEX_API mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                                      mxComplexity complexity);
MEX_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
/* As mxCreateNumericArray and mxCreateDoubleMatrix of that class, for arrays
 * whose every element the caller writes before the array is read: the
 * elements start with no particular value. */
MEX_API mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                                            mxComplexity complexity);
MEX_API mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID classid,
                                             mxComplexity complexity);
MEX_API mxArray* mxCreateCharArray(mwSize ndim, const mwSize* dims);
MEX_API mxArray* mxCreateString(const char* text);
MEX_API mxArray* mxCreateLogicalArray(mwSize ndim, const mwSize* dims);
MEX_API mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
MEX_API void mxDestroyArray(mxArray* array);

#ifdef __cplusplus
}
#endif

#endif
