// libmx: arrays of any class and dimension count, column-major, with separate
// real and imaginary storage.
#define MEX_PLATFORM_BUILD
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform_host.h"

// Holds an array as a class tag, flags, dimensions and raw byte vectors, with creation, inspection
// and release calls on top. Ordinary arrays come from make, and the accessors reinterpret their
// bytes according to the class. The empty sparse constructor bypasses make, so count can be
// nonzero there while real has no bytes. Both paths raise live_arrays and mxDestroyArray lowers
// it, which lets a host check that a test released what it created.
struct mxArray_tag {
  mxClassID class_id;
  bool complex;
  bool sparse;
  std::vector<mwSize> dims;
  std::vector<unsigned char> real;
  std::vector<unsigned char> imag;
  size_t count;
};

namespace {

long live_arrays = 0;

// Logical and the 8-bit classes fall to the default of one byte. Cells store pointers, which
// mxDestroyArray walks.
size_t element_size(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxCELL_CLASS: case mxSTRUCT_CLASS: return sizeof(mxArray*);
    default: return 1;
  }
}

// Depends on the enum order: the numeric classes run without a gap from mxDOUBLE_CLASS (6) to
// mxUINT64_CLASS (15), so logical, char and cell are outside.
bool is_numeric(mxClassID id) { return id >= mxDOUBLE_CLASS && id <= mxUINT64_CLASS; }

// dims must hold ndim entries. Dimensions {3, 4, 1, 1} become {3, 4} with count 12, and a double
// array then takes 96 bytes. At least two dimensions remain, so mxGetM can read dims[0] unchecked.
mxArray* make(mwSize ndim, const mwSize* dims, mxClassID id, bool complex) {
  auto* a = new mxArray_tag{id, complex, false, {}, {}, {}, 1};
  a->dims.assign(dims, dims + ndim);
  while (a->dims.size() < 2) a->dims.push_back(1);
  // Trailing singleton dimensions beyond the second are dropped, as MATLAB does.
  while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
  // count starts at 1 from the initializer; one zero dimension makes it 0 and leaves the storage
  // empty.
  for (mwSize d : a->dims) a->count *= d;
  // Zero bytes read as 0, as false, or as null cell pointers, which mxDestroyArray skips.
  a->real.assign(a->count * element_size(id), 0);
  if (complex) a->imag.assign(a->count * element_size(id), 0);
  ++live_arrays;
  return a;
}

// Needs at least one stored element. The copy avoids reading the byte storage through a pointer of
// another type; 64-bit integers beyond 2^53 may be rounded in the conversion.
template <class T>
double first_as_double(const mxArray* a) {
  T value;
  std::memcpy(&value, a->real.data(), sizeof value);
  return static_cast<double>(value);
}

}  // namespace

extern "C" {

mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }
size_t mxGetM(const mxArray* a) { return a->dims[0]; }
// Folds all dimensions after the first into one: a 2 x 3 x 4 array has M = 2 and N = 12.
size_t mxGetN(const mxArray* a) {
  size_t n = 1;
  for (size_t k = 1; k < a->dims.size(); ++k) n *= a->dims[k];
  return n;
}
size_t mxGetNumberOfElements(const mxArray* a) { return a->count; }
mxClassID mxGetClassID(const mxArray* a) { return a->class_id; }
bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsSingle(const mxArray* a) { return a->class_id == mxSINGLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsChar(const mxArray* a) { return a->class_id == mxCHAR_CLASS; }
bool mxIsLogical(const mxArray* a) { return a->class_id == mxLOGICAL_CLASS; }
bool mxIsCell(const mxArray* a) { return a->class_id == mxCELL_CLASS; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsInt8(const mxArray* a) { return a->class_id == mxINT8_CLASS; }
bool mxIsUint8(const mxArray* a) { return a->class_id == mxUINT8_CLASS; }
bool mxIsInt16(const mxArray* a) { return a->class_id == mxINT16_CLASS; }
bool mxIsUint16(const mxArray* a) { return a->class_id == mxUINT16_CLASS; }
bool mxIsInt32(const mxArray* a) { return a->class_id == mxINT32_CLASS; }
bool mxIsUint32(const mxArray* a) { return a->class_id == mxUINT32_CLASS; }
bool mxIsInt64(const mxArray* a) { return a->class_id == mxINT64_CLASS; }
bool mxIsUint64(const mxArray* a) { return a->class_id == mxUINT64_CLASS; }

// Reads the real part of the first element. An empty array, or a class without a numeric reading
// such as cell, gives 0.0.
double mxGetScalar(const mxArray* a) {
  if (a->count == 0) return 0.0;
  switch (a->class_id) {
    case mxDOUBLE_CLASS: return first_as_double<double>(a);
    case mxSINGLE_CLASS: return first_as_double<float>(a);
    case mxINT8_CLASS: return first_as_double<int8_t>(a);
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: return first_as_double<uint8_t>(a);
    case mxINT16_CLASS: return first_as_double<int16_t>(a);
    case mxUINT16_CLASS: case mxCHAR_CLASS: return first_as_double<uint16_t>(a);
    case mxINT32_CLASS: return first_as_double<int32_t>(a);
    case mxUINT32_CLASS: return first_as_double<uint32_t>(a);
    case mxINT64_CLASS: return first_as_double<int64_t>(a);
    case mxUINT64_CLASS: return first_as_double<uint64_t>(a);
    default: return 0.0;
  }
}

// The class isn't checked: the pointer is meaningful as double data only for a double array, and
// other classes go through mxGetData.
double* mxGetPr(const mxArray* a) {
  return const_cast<double*>(reinterpret_cast<const double*>(a->real.data()));
}
// Null tells the caller that there is no imaginary part.
double* mxGetPi(const mxArray* a) {
  return a->complex ? const_cast<double*>(reinterpret_cast<const double*>(a->imag.data()))
                    : nullptr;
}
void* mxGetData(const mxArray* a) { return const_cast<unsigned char*>(a->real.data()); }
void* mxGetImagData(const mxArray* a) {
  return a->complex ? const_cast<unsigned char*>(a->imag.data()) : nullptr;
}

// Returns 0 only if the whole text fits with its terminator. "Hello" with length 4 leaves "Hel" in
// the buffer and returns 1; it needs length 6. A wrong class or zero length returns 1 with the
// buffer untouched. Just the low byte of each unit is kept.
int mxGetString(const mxArray* a, char* buffer, mwSize length) {
  if (a->class_id != mxCHAR_CLASS || length == 0) return 1;
  size_t n = std::min<size_t>(a->count, length - 1);
  const auto* units = reinterpret_cast<const mxChar*>(a->real.data());
  for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(units[i] & 0xFF);
  buffer[n] = '\0';
  return n == a->count ? 0 : 1;
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity c) {
  if (!is_numeric(id)) return nullptr;
  return make(ndim, dims, id, c == mxCOMPLEX);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c) {
  const mwSize dims[2] = {m, n};
  return make(2, dims, mxDOUBLE_CLASS, c == mxCOMPLEX);
}

// The elements start as the byte 0xA5 over and over, a value no computation
// gives by chance, so that an element its caller leaves unwritten shows.
mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity c) {
  mxArray* a = mxCreateNumericArray(ndim, dims, id, c);
  // A class that isn't numeric gave null above. For a real array imag is empty, so its fill does
  // nothing.
  if (a) {
    std::fill(a->real.begin(), a->real.end(), 0xA5);
    std::fill(a->imag.begin(), a->imag.end(), 0xA5);
  }
  return a;
}

mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID id, mxComplexity c) {
  const mwSize dims[2] = {m, n};
  return mxCreateUninitNumericArray(2, dims, id, c);
}

mxArray* mxCreateCharArray(mwSize ndim, const mwSize* dims) {
  return make(ndim, dims, mxCHAR_CLASS, false);
}

// Makes a 1 x n row without a terminator, so the length is found in the dimensions alone.
mxArray* mxCreateString(const char* text) {
  const mwSize dims[2] = {1, std::strlen(text)};
  mxArray* a = make(2, dims, mxCHAR_CLASS, false);
  auto* units = reinterpret_cast<mxChar*>(a->real.data());
  // Going through unsigned char keeps a byte such as 0xE9 as unit 0x00E9; a signed char would
  // extend to 0xFFE9.
  for (size_t i = 0; i < dims[1]; ++i) units[i] = static_cast<unsigned char>(text[i]);
  return a;
}

mxArray* mxCreateLogicalArray(mwSize ndim, const mwSize* dims) {
  return make(ndim, dims, mxLOGICAL_CLASS, false);
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  const mwSize dims[2] = {m, n};
  return make(2, dims, mxCELL_CLASS, false);
}

// A cell array owns its elements and destroys them recursively, so an array must not sit in two
// cells or be destroyed separately as well.
void mxDestroyArray(mxArray* a) {
  if (!a) return;
  if (a->class_id == mxCELL_CLASS) {
    auto** cells = reinterpret_cast<mxArray**>(a->real.data());
    for (size_t i = 0; i < a->count; ++i) mxDestroyArray(cells[i]);
  }
  --live_arrays;
  delete a;
}

}  // extern "C"

void mxPlatformSetSparse(mxArray* a, bool sparse) { a->sparse = sparse; }

mxArray* mxPlatformCreateEmptySparse(mwSize m, mwSize n, mxClassID id) {
  // Skips make so that nothing is allocated for the elements: 100000 x 100000 reports 10^10 of
  // them and stores none.
  auto* a = new mxArray_tag{id, false, true, {m, n}, {}, {}, m * n};
  ++live_arrays;
  return a;
}
long mxPlatformLiveArrays() { return live_arrays; }
