/*
 * Runs a MEX module outside its usual host: it loads the shared library, builds arguments as
 * mxArrays, calls mexFunction and gathers what came of it. Module::call takes arrays made by the
 * builders here and returns a Result with the outputs, the error text, the captured output and a
 * count of arrays left behind. Each call redirects the process's own descriptors 1 and 2 and reads
 * a process-wide array count, so calls must not overlap, nor may other threads print or create
 * arrays meanwhile.
 */
#include "module_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace host {

namespace {

// Sends one file descriptor into a temporary file while alive.
class Capture {
 public:
  // The original target is duplicated before dup2 replaces it, as there would be no way back
  // otherwise. Text still buffered in a stream at this point would land in the file, so the caller
  // flushes first.
  explicit Capture(int fd) : fd_(fd), file_(std::tmpfile()) {
    saved_ = dup(fd_);
    dup2(fileno(file_), fd_);
  }
  ~Capture() { restore(); std::fclose(file_); }
  std::string take() {
    // The descriptor shares its file offset with file_, so writes leave the position at the end.
    // Restoring first stops further writes, and the rewind then makes the whole text readable.
    restore();
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  void restore() {
    // A saved_ of -1 marks the descriptor as already restored, which lets the destructor run after
    // take without closing anything twice.
    if (saved_ < 0) return;
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  std::FILE* file_;
  int saved_;
};

// The C++ and C streams can hold text in separate buffers, so both pairs are flushed.
void flush_all() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

// Gives the bytes of one real element; a complex array has as many again in its imaginary part.
size_t element_size(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    default: return 1;
  }
}

template <class T>
void store(void* data, size_t i, double v) {
  // The cast drops the fraction, so 2.7 becomes 2 in an integer class. A value whose whole part
  // does not fit T is undefined behaviour, so callers must keep to the range of the class.
  T x = static_cast<T>(v);
  std::memcpy(static_cast<char*>(data) + i * sizeof(T), &x, sizeof x);
}

void store_as(mxClassID id, void* data, size_t i, double v) {
  switch (id) {
    case mxDOUBLE_CLASS: store<double>(data, i, v); break;
    case mxSINGLE_CLASS: store<float>(data, i, v); break;
    case mxINT8_CLASS: store<int8_t>(data, i, v); break;
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: store<uint8_t>(data, i, v); break;
    case mxINT16_CLASS: store<int16_t>(data, i, v); break;
    case mxUINT16_CLASS: store<uint16_t>(data, i, v); break;
    case mxINT32_CLASS: store<int32_t>(data, i, v); break;
    case mxUINT32_CLASS: store<uint32_t>(data, i, v); break;
    case mxINT64_CLASS: store<int64_t>(data, i, v); break;
    case mxUINT64_CLASS: store<uint64_t>(data, i, v); break;
    default: break;
  }
}

}  // namespace

Array scalar(double value) { return doubles({1, 1}, {value}); }

Array complex_scalar(double real, double imag) {
  Array a(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
  *mxGetPr(a.get()) = real;
  *mxGetPi(a.get()) = imag;
  return a;
}

Array doubles(std::vector<size_t> dims, std::vector<double> values) {
  return numeric(mxDOUBLE_CLASS, std::move(dims), std::move(values));
}

Array numeric(mxClassID id, std::vector<size_t> dims, std::vector<double> values) {
  std::vector<mwSize> sizes(dims.begin(), dims.end());
  Array a(id == mxLOGICAL_CLASS ? mxCreateLogicalArray(sizes.size(), sizes.data())
                                : mxCreateNumericArray(sizes.size(), sizes.data(), id, mxREAL));
  // Checked before any element is touched, because the loop below writes straight into the array's
  // data.
  if (!a) throw std::invalid_argument("not a numeric class");
  const size_t n = mxGetNumberOfElements(a.get());
  // Values fill the array column by column. Too few leave the remaining elements at the zeros the
  // array was created with, and surplus ones are ignored: four values for a 2 x 3 array leave its
  // third column zero.
  for (size_t i = 0; i < n && i < values.size(); ++i) store_as(id, mxGetData(a.get()), i, values[i]);
  return a;
}

// c_str ends at the first NUL, so a text that holds one must be built with chars.
Array text(const std::string& s) { return Array(mxCreateString(s.c_str())); }

Array chars(std::vector<size_t> dims, const std::string& column_major) {
  std::vector<mwSize> sizes(dims.begin(), dims.end());
  Array a(mxCreateCharArray(sizes.size(), sizes.data()));
  auto* units = static_cast<mxChar*>(mxGetData(a.get()));
  const size_t n = mxGetNumberOfElements(a.get());
  // The cast to unsigned char keeps a byte such as 0xE9 at 0x00E9; from a signed char it would
  // widen to 0xFFE9.
  for (size_t i = 0; i < n && i < column_major.size(); ++i)
    units[i] = static_cast<unsigned char>(column_major[i]);
  return a;
}

Array cell(size_t m, size_t n) { return Array(mxCreateCellMatrix(m, n)); }

Array sparse(Array a) {
  mxPlatformSetSparse(a.get(), true);
  return a;
}

Array copy(const mxArray* a) {
  const mxClassID id = mxGetClassID(a);
  const mwSize ndim = mxGetNumberOfDimensions(a);
  const mwSize* d = mxGetDimensions(a);
  mxArray* b;
  if (id == mxCHAR_CLASS) b = mxCreateCharArray(ndim, d);
  else if (id == mxLOGICAL_CLASS) b = mxCreateLogicalArray(ndim, d);
  else if (id == mxCELL_CLASS) b = mxCreateCellMatrix(d[0], mxGetN(a));
  else b = mxCreateNumericArray(ndim, d, id, mxIsComplex(a) ? mxCOMPLEX : mxREAL);
  const size_t bytes = mxGetNumberOfElements(a) * element_size(id);
  // The elements of a cell array are pointers to other arrays, and copying them bytewise would
  // give two owners to each. The copy of a cell array therefore has the shape only, with empty
  // cells.
  if (id != mxCELL_CLASS && bytes) std::memcpy(mxGetData(b), mxGetData(a), bytes);
  if (mxIsComplex(a) && bytes) std::memcpy(mxGetImagData(b), mxGetImagData(a), bytes);
  mxPlatformSetSparse(b, mxIsSparse(a));
  return Array(b);
}

std::vector<size_t> dims(const mxArray* a) {
  const mwSize* d = mxGetDimensions(a);
  return std::vector<size_t>(d, d + mxGetNumberOfDimensions(a));
}

std::vector<double> reals(const mxArray* a) {
  const double* p = mxGetPr(a);
  return std::vector<double>(p, p + mxGetNumberOfElements(a));
}

// An array without an imaginary part yields an empty vector, not zeros.
std::vector<double> imags(const mxArray* a) {
  const double* p = mxGetPi(a);
  return p ? std::vector<double>(p, p + mxGetNumberOfElements(a)) : std::vector<double>{};
}

std::string string_of(const mxArray* a) {
  const auto* units = static_cast<const mxChar*>(mxGetData(a));
  std::string s;
  // Keeps the low byte of each unit, which undoes chars exactly; a matrix comes out in column
  // order.
  for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) s += static_cast<char>(units[i] & 0xFF);
  return s;
}

std::string module_path(const std::string& name) {
  return std::string(MODULE_DIR) + "/" + name + MODULE_SUFFIX;
}

Module::Module(const std::string& name) {
  const std::string path = module_path(name);
  // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a call. RTLD_LOCAL keeps
  // this module's symbols from being used to resolve those of libraries loaded later.
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) throw std::runtime_error(dlerror());
  function_ = reinterpret_cast<decltype(function_)>(dlsym(library_, "mexFunction"));
  version_ = reinterpret_cast<decltype(version_)>(dlsym(library_, "mexVersion"));
  if (!function_ || !version_) throw std::runtime_error("missing exports in " + path);
}

Module::~Module() { dlclose(library_); }

const char* Module::version() const { return version_(); }

Result Module::call(int nlhs, std::initializer_list<const mxArray*> args) const {
  return call(nlhs, std::vector<const mxArray*>(args));
}

Result Module::call(int nlhs, double id, std::initializer_list<const mxArray*> args) const {
  // Must stay alive until the call returns, because the argument list holds only its raw pointer.
  Array id_array = scalar(id);
  std::vector<const mxArray*> all{id_array.get()};
  all.insert(all.end(), args.begin(), args.end());
  return call(nlhs, all);
}

Result Module::call(int nlhs, const std::vector<const mxArray*>& args) const {
  // There is always room for one output, even when none is requested.
  const size_t slots = nlhs > 1 ? static_cast<size_t>(nlhs) : 1;
  // The extra slot shows whether the module writes one output too many: nlhs of 0 or 1 gives two
  // entries, nlhs of 3 gives four.
  std::vector<mxArray*> plhs(slots + 1, nullptr);
  Result result;
  const long before = mxPlatformLiveArrays();
  // Discards text left from before, so that result.window holds this call's alone.
  mexPlatformTakeCommandWindow();
  flush_all();
  {
    Capture out(1), err(2);
    // Only MexError becomes a result. Another exception passes through to the caller, and the
    // Capture destructors still give the descriptors back.
    try {
      function_(nlhs, plhs.data(), static_cast<int>(args.size()),
                const_cast<const mxArray**>(args.data()));
    } catch (const MexError& e) {
      result.error = e.message;
    }
    // Has to come before take, which restores the descriptors; text flushed later would go to the
    // real output and be missing from the result.
    flush_all();
    result.out = out.take();
    result.err = err.take();
  }
  result.window = mexPlatformTakeCommandWindow();
  long kept = 0;
  for (size_t k = 0; k < slots; ++k) {
    if (plhs[k]) ++kept;
    // Null outputs are stored too, so the index in outputs equals the position in plhs.
    result.outputs.emplace_back(plhs[k]);
  }
  if (plhs[slots]) result.outputs.emplace_back(plhs[slots]);  // written past the slots
  // Returned arrays are still alive and are subtracted. With 5 arrays before, 8 after and 1
  // returned, 2 are left over. An output past the slots is not in kept, so it counts as left over.
  result.arrays_left = mxPlatformLiveArrays() - before - kept;
  return result;
}

}  // namespace host
