#include "driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "messages.h"

namespace fuzz {

namespace {

constexpr int kMaxCalls = 24;        // per input
constexpr std::size_t kPoolSize = 16;     // earlier outputs kept for reuse
constexpr int kSlots = 12;                // output slots: up to 9 requested, and a guard

int report_fd = 2;
bool trace = false;  // FUZZ_TRACE set: every call and its outcome are reported

struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// ---- reading the input ---------------------------------------------------

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // sizeof(T) bytes, little-endian, zeros past the end.
  template <class T>
  T raw() {
    unsigned char bytes[sizeof(T)];
    for (auto& b : bytes) b = byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Numbers worth trying, double and single. Bytes 0xF0 and above take raw bits.
const double interesting_doubles[] = {
    0.0,  1.0,    -1.0,   0.5,      2.0,      nan,        inf,          -inf,
    -0.0, 1e300,  5e-324, 320.0,    240.0,    400.0,      0.8,          1e-3,
    2147483648.0, 4294967296.0, 9.3e18, -9.3e18, 249056.0, 481256.0, 301728.0, 100.0,
    -0.3, 0.1,    3.0,    1e10,     2.7,      -2.5,       1.0 - 1e-16,  -1e-300,
};
const std::int64_t interesting_integers[] = {
    0,     1,      -1,         2,          127,        -128,      200,        255,
    32767, -32768, 65535,      2147483647, -2147483647 - 1,      4294967295LL,
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
    320,   249056, 481256,     -56,
};
const std::uint16_t interesting_characters[] = {
    'a', 'b', 'Z', 'A', ' ', '0', '!', 0, 0xE9, 0x7F, 0xFF, 0x100, 0xFFFF, 'z', '%', '\n',
};

template <class T, std::size_t N>
const T& pick(const T (&table)[N], std::uint8_t b) {
  return table[b % N];
}

double read_double(Input& in) {
  const std::uint8_t b = in.byte();
  return b < 0xF0 ? pick(interesting_doubles, b) : in.raw<double>();
}

// ---- the call being made, for reports ------------------------------------

struct CallRecord {
  std::string description;
};

[[noreturn]] void broken(const ModuleSpec& module, const CallRecord& call, const std::string& rule) {
  std::ostringstream text;
  text << "\n*** " << module.name << ": " << rule << "\n    in call " << call.description << "\n";
  const std::string s = text.str();
  [[maybe_unused]] ssize_t n = write(report_fd, s.data(), s.size());
  std::abort();
}

std::string describe(const mxArray* a) {
  std::ostringstream s;
  const mwSize* d = mxGetDimensions(a);
  for (mwSize k = 0; k < mxGetNumberOfDimensions(a); ++k) s << (k ? "x" : "") << d[k];
  s << " class " << mxGetClassID(a) << (mxIsComplex(a) ? " complex" : "")
    << (mxIsSparse(a) ? " sparse" : "");
  return s.str();
}

// ---- what one input keeps between its calls ------------------------------

struct Handle {
  std::uint64_t bits;  // the real part's pattern: the handle word
  double type_code;
};

struct Session {
  const ModuleSpec& module;
  std::vector<Handle> made;  // every handle a constructor returned, live or deleted since
  std::vector<Array> pool;   // outputs of earlier calls
};

// ---- building arguments --------------------------------------------------

enum ArgumentClass {
  c_double, c_complex, c_single, c_int8, c_uint8, c_int16, c_uint16, c_int32, c_uint32,
  c_int64, c_uint64, c_logical, c_char, c_cell, c_handles, c_earlier_output, c_count
};

const mxClassID numeric_classes[] = {
    mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT8_CLASS, mxINT16_CLASS,
    mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS,
};

std::size_t element_count(const std::vector<mwSize>& dims) {
  std::size_t n = 1;
  for (mwSize d : dims) n *= d;
  return n;
}

// Halves the largest size until the element count is at most `limit`.
void limit_elements(std::vector<mwSize>& dims, std::size_t limit) {
  while (element_count(dims) > limit) {
    auto largest = std::max_element(dims.begin(), dims.end());
    *largest /= 2;
  }
}

// Shapes: 1 x 1, rows, columns, matrices, empties, 1 x 1 x n, three to six
// dimensions, and raw lists of zero to seven sizes (the platform pads them
// to two and drops trailing ones); bytes 0xF0 to 0xF3 give a row, a column,
// a matrix and a rows x cols x channels array of sizes up to 255 each. All
// are cut to `limit` elements. `length` is the natural length of a text.
std::vector<mwSize> read_shape(Input& in, std::size_t length, std::size_t limit) {
  std::vector<mwSize> dims;
  auto line = [&]() -> mwSize { return length ? length : in.byte() % 6; };
  const std::uint8_t kind = in.byte();
  if (kind >= 0xF0 && kind <= 0xF3) {
    static const int counts[] = {1, 1, 2, 3};
    std::vector<mwSize> sizes;
    for (int k = 0; k < counts[kind - 0xF0]; ++k) sizes.push_back(in.byte());
    if (kind == 0xF0) dims = {1, sizes[0]};
    else if (kind == 0xF1) dims = {sizes[0], 1};
    else dims = sizes;
    limit_elements(dims, limit);
    return dims;
  }
  switch (kind % 8) {
    case 0: dims = {1, 1}; break;
    case 1: dims = {1, line()}; break;
    case 2: dims = {line(), 1}; break;
    case 3: {
      const mwSize m = in.byte() % 5;
      dims = {m, static_cast<mwSize>(in.byte() % 5)};
      break;
    }
    case 4: {
      // Empty arrays, some with one size in the billions: nothing to read,
      // but every size computation sees it.
      static const mwSize empties[][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 3}, {3, 0}};
      static const std::uint64_t huge[] = {65536, 2147483648u, 4294967297u, 1099511627776u};
      const std::uint8_t b = in.byte();
      if (b % 8 < 5) {
        dims = {empties[b % 8][0], empties[b % 8][1]};
      } else {
        dims.assign(2 + (b >> 3) % 3, 1);
        const std::size_t at = in.byte() % dims.size();
        dims[at] = static_cast<mwSize>(pick(huge, in.byte()));
        dims[(at + 1 + in.byte() % (dims.size() - 1)) % dims.size()] = 0;
      }
      break;
    }
    case 5: dims = {1, 1, static_cast<mwSize>(1 + in.byte() % 4)}; break;
    case 6: {
      const int n = 3 + in.byte() % 4;
      for (int k = 0; k < n; ++k) dims.push_back(1 + in.byte() % 3);
      break;
    }
    default: {
      const int n = in.byte() % 8;
      for (int k = 0; k < n; ++k) dims.push_back(in.byte() % 5);
      break;
    }
  }
  limit_elements(dims, limit);
  return dims;
}

std::size_t width(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    default: return 1;
  }
}

void write_element(mxClassID id, void* data, std::size_t i, Input& in) {
  unsigned char* at = static_cast<unsigned char*>(data) + i * width(id);
  if (id == mxDOUBLE_CLASS) {
    const double v = read_double(in);
    std::memcpy(at, &v, sizeof v);
  } else if (id == mxSINGLE_CLASS) {
    const std::uint8_t b = in.byte();
    // Every interesting double that a float holds, rounded (nan and the
    // infinities stay what they are; 1e300 becomes infinity).
    float v;
    if (b < 0xF0) {
      const double d = pick(interesting_doubles, b);
      const float big = std::numeric_limits<float>::infinity();
      v = std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max() ? (d > 0 ? big : -big)
                                                                             : static_cast<float>(d);
    } else {
      v = in.raw<float>();
    }
    std::memcpy(at, &v, sizeof v);
  } else {
    // Integers: the low bytes of an interesting value, or raw bytes.
    const std::uint8_t b = in.byte();
    std::int64_t v;
    if (b < 0xF0) {
      v = pick(interesting_integers, b);
    } else {
      v = 0;
      for (std::size_t k = 0; k < width(id); ++k) v |= static_cast<std::int64_t>(in.byte()) << (8 * k);
    }
    std::memcpy(at, &v, width(id));  // little-endian host: the low bytes
  }
}

Array make_numeric(mxClassID id, const std::vector<mwSize>& dims, bool complex, Input& in) {
  Array a(mxCreateNumericArray(dims.size(), dims.data(), id, complex ? mxCOMPLEX : mxREAL));
  const std::size_t n = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < n; ++i) write_element(id, mxGetData(a.get()), i, in);
  if (complex)
    for (std::size_t i = 0; i < n; ++i) write_element(id, mxGetImagData(a.get()), i, in);
  return a;
}

// One handle element: a handle made earlier in this input (live or deleted
// since, so that a delete, a new object and the old handle make a stale
// handle at a reused address), a null one, a forged word, a word near a real
// one, a real word with another class's or a mangled type code, a real word
// in the layout of an older build (the low half alone) or with one bit of
// its tag or key flipped, or two plain numbers.
Handle read_handle(Session& s, Input& in) {
  const double code = s.module.type_code;
  auto earlier = [&]() -> std::optional<Handle> {
    if (s.made.empty()) return std::nullopt;
    return s.made[in.byte() % s.made.size()];
  };
  const std::uint8_t kind = in.byte();
  switch (kind % 10) {
    case 0: case 1: case 2:
      return earlier().value_or(Handle{0, code});
    case 3:
      return {0, code};
    case 4:
      return {in.raw<std::uint64_t>(), code};
    case 5: {
      auto h = earlier();
      if (!h) return {in.raw<std::uint64_t>(), code};
      const auto offset = static_cast<std::int8_t>(in.byte());
      return {h->bits + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset)), code};
    }
    case 6: {
      auto h = earlier();
      const std::uint64_t bits = h ? h->bits : in.raw<std::uint64_t>();
      std::vector<double> codes = s.module.foreign_type_codes;
      codes.insert(codes.end(), {code + 0.9, code - 0.1, code + 4294967296.0, -code, nan, inf, 0.0});
      return {bits, codes[in.byte() % codes.size()]};
    }
    case 8: {
      auto h = earlier();
      if (!h) return {0, code};
      return {h->bits & 0xFFFFFFFFu, code};
    }
    case 9: {
      auto h = earlier();
      if (!h) return {0, code};
      return {h->bits ^ (std::uint64_t{1} << (32 + in.byte() % 32)), code};
    }
    default: {
      const double real = read_double(in);
      std::uint64_t bits;
      std::memcpy(&bits, &real, sizeof bits);
      return {bits, read_double(in)};
    }
  }
}

// An array of handles; an empty one is real at times, as a host that keeps no
// imaginary part of an empty array hands it over.
Array make_handles(Session& s, const std::vector<mwSize>& dims, Input& in) {
  Array a(mxCreateNumericArray(dims.size(), dims.data(), mxDOUBLE_CLASS, mxCOMPLEX));
  const std::size_t n = mxGetNumberOfElements(a.get());
  if (n == 0 && in.byte() % 2)
    return Array(mxCreateNumericArray(dims.size(), dims.data(), mxDOUBLE_CLASS, mxREAL));
  for (std::size_t i = 0; i < n; ++i) {
    const Handle h = read_handle(s, in);
    std::memcpy(mxGetPr(a.get()) + i, &h.bits, sizeof h.bits);
    mxGetPi(a.get())[i] = h.type_code;
  }
  return a;
}

// A character array: the units of one of the module's texts (a leading part
// of it when the array is smaller, NULs after it when larger), or, where the
// module takes any text, units of its own.
Array make_characters(const ModuleSpec& module, Input& in) {
  const std::uint8_t source = in.byte();
  const bool from_text = !module.any_text || (source < 0x80 && !module.texts.empty());
  const std::string* text = from_text ? &module.texts[source % module.texts.size()] : nullptr;
  const std::size_t length = text ? std::max<std::size_t>(text->size(), 1) : 0;
  const std::vector<mwSize> dims = read_shape(in, length, std::max(module.max_elements, length));
  Array a(mxCreateCharArray(dims.size(), dims.data()));
  auto* units = static_cast<mxChar*>(mxGetData(a.get()));
  const std::size_t n = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < n; ++i) {
    if (text) units[i] = i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0;
    else units[i] = in.byte() < 0xF0 ? pick(interesting_characters, in.byte()) : in.raw<std::uint16_t>();
  }
  return a;
}

// An argument, and whether it belongs to the pool (not to the call).
struct Made {
  Array owned;
  const mxArray* array;
};

Made read_argument(Session& s, Input& in) {
  const std::uint8_t c = in.byte();
  const int cls = c % c_count;
  const bool sparse = c & 0x10;
  const bool complex = c & 0x20;
  Array a;
  switch (cls) {
    case c_earlier_output:
      if (!s.pool.empty()) {
        const mxArray* earlier = s.pool[in.byte() % s.pool.size()].get();
        return {nullptr, earlier};
      }
      a.reset(mxCreateDoubleMatrix(1, 1, mxREAL));
      break;
    case c_char:
      a = make_characters(s.module, in);
      break;
    case c_cell: {
      // The platform makes two-dimensional cells, of empty cells.
      const std::vector<mwSize> dims = read_shape(in, 0, s.module.max_elements);
      const mwSize rows = dims.empty() ? 1 : dims[0];
      mwSize columns = 1;
      for (std::size_t k = 1; k < dims.size(); ++k) columns *= dims[k];
      a.reset(mxCreateCellMatrix(rows, columns));
      break;
    }
    case c_logical: {
      const std::vector<mwSize> dims = read_shape(in, 0, s.module.max_elements);
      a.reset(mxCreateLogicalArray(dims.size(), dims.data()));
      auto* values = static_cast<mxLogical*>(mxGetData(a.get()));
      for (std::size_t i = 0; i < mxGetNumberOfElements(a.get()); ++i) values[i] = in.byte() % 3;
      break;
    }
    case c_handles:
      a = make_handles(s, read_shape(in, 0, s.module.max_elements), in);
      break;
    default: {
      const std::vector<mwSize> dims = read_shape(in, 0, s.module.max_elements);
      a = make_numeric(numeric_classes[cls], dims, cls == c_complex || complex, in);
      break;
    }
  }
  if (sparse) mxPlatformSetSparse(a.get(), true);
  const mxArray* p = a.get();
  return {std::move(a), p};
}

// The function ID: integral (-1 up to one past the table), fractional,
// NaN and infinities, huge, complex, raw bits, or not a 1 x 1 double at all.
// Returns null for a call without any argument.
const double special_ids[] = {nan, inf, -inf, -0.5, -0.0};
const double huge_ids[] = {1e10, -3e9, 4294967296.0 + 2, 2147483648.0, -2147483649.0,
                           4294967296.0, 1e300, -1e300};
const mwSize one_by_one[] = {1, 1};
const mwSize one_by_one_by_two[] = {1, 1, 2};

Array read_id(const ModuleSpec& module, Input& in, bool& no_arguments) {
  const int count = static_cast<int>(module.functions.size());
  const std::uint8_t kind = in.byte();
  double value = 0;
  switch (kind % 16) {
    case 10: value = in.byte() % count + in.byte() / 256.0; break;
    case 11: value = pick(special_ids, in.byte()); break;
    case 12: value = pick(huge_ids, in.byte()); break;
    case 13: {
      Array a(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
      *mxGetPr(a.get()) = in.byte() % (count + 1);
      *mxGetPi(a.get()) = read_double(in);
      return a;
    }
    case 14: value = in.raw<double>(); break;
    case 15: {
      switch (in.byte() % 8) {
        case 0: no_arguments = true; return nullptr;
        case 1: {
          Array a(mxCreateNumericArray(2, one_by_one, mxINT32_CLASS, mxREAL));
          static_cast<std::int32_t*>(mxGetData(a.get()))[0] = 1;
          return a;
        }
        case 2: return Array(mxCreateDoubleMatrix(1, 2, mxREAL));
        case 3: return Array(mxCreateDoubleMatrix(0, 0, mxREAL));
        case 4: return Array(mxCreateString("a"));
        case 5: return Array(mxCreateDoubleMatrix(2, 1, mxREAL));
        case 6: {
          Array a(mxCreateDoubleMatrix(1, 1, mxREAL));  // sparse 1 x 1: still a double scalar
          *mxGetPr(a.get()) = in.byte() % count;
          mxPlatformSetSparse(a.get(), true);
          return a;
        }
        default:
          return Array(mxCreateNumericArray(3, one_by_one_by_two, mxDOUBLE_CLASS, mxREAL));
      }
    }
    default: value = in.byte() % (count + 3) - 1.0; break;
  }
  Array a(mxCreateDoubleMatrix(1, 1, mxREAL));
  *mxGetPr(a.get()) = value;
  return a;
}

// ---- what a call must leave behind -------------------------------------

// A deep copy of an input's contents, to prove it unchanged.
struct Snapshot {
  std::vector<mwSize> dims;
  mxClassID id;
  bool complex, sparse;
  std::vector<unsigned char> real, imag;

  explicit Snapshot(const mxArray* a)
      : dims(mxGetDimensions(a), mxGetDimensions(a) + mxGetNumberOfDimensions(a)),
        id(mxGetClassID(a)), complex(mxIsComplex(a)), sparse(mxIsSparse(a)) {
    const std::size_t bytes = id == mxCELL_CLASS ? 0 : mxGetNumberOfElements(a) * width(id);
    const auto* r = static_cast<const unsigned char*>(mxGetData(a));
    real.assign(r, r + bytes);
    if (complex) {
      const auto* i = static_cast<const unsigned char*>(mxGetImagData(a));
      imag.assign(i, i + bytes);
    }
  }
  bool operator==(const Snapshot& o) const {
    return dims == o.dims && id == o.id && complex == o.complex && sparse == o.sparse &&
           real == o.real && imag == o.imag;
  }
};

// A file name as its messages show it: the first (column count) units,
// column-major, each unit's low byte, a NUL as the two characters \0.
std::string text_of(const mxArray* a) {
  if (!mxIsChar(a)) return {};
  const auto* units = static_cast<const mxChar*>(mxGetData(a));
  const std::size_t n = std::min(mxGetN(a), mxGetNumberOfElements(a));
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    const auto byte = static_cast<char>(units[i] & 0xFF);
    s += byte == '\0' ? std::string("\\0") : std::string(1, byte);
  }
  return s;
}

// Truncation toward zero to 32 bits; NaN, infinities and values out of
// range select -2147483648.
long long selected_id(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<long long>(std::trunc(v));
}

bool arity_holds(const Function& f, int nlhs, int nargs) {
  const bool outputs = f.outputs == 0 ? nlhs == 0 : f.outputs == 1 ? nlhs <= 1 : nlhs == f.outputs;
  return outputs && nargs == static_cast<int>(f.arguments.size());
}

std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// The argument counts a call is given: 0 to 10, or to 2 more than the most a
// function of the module takes.
int argument_counts(const ModuleSpec& m) {
  std::size_t most = 0;
  for (const Function& f : m.functions) most = std::max(most, f.arguments.size());
  return std::max(11, static_cast<int>(most) + 3);
}

// Calls the module and checks the rules; the outputs go to the pool.
void run_call(Session& s, Input& in) {
  const ModuleSpec& m = s.module;
  bool no_arguments = false;
  Array id = read_id(m, in, no_arguments);
  const int nlhs = in.byte() % 10;
  const int nargs = in.byte() % argument_counts(m);
  std::vector<Made> args;
  for (int k = 0; k < nargs; ++k) args.push_back(read_argument(s, in));

  std::vector<const mxArray*> prhs;
  if (!no_arguments) {
    prhs.push_back(id.get());
    for (const Made& a : args) prhs.push_back(a.array);
  }

  CallRecord call;
  {
    std::ostringstream d;
    d << m.name << "(";
    for (std::size_t k = 0; k < prhs.size(); ++k) {
      d << (k ? ", " : "") << describe(prhs[k]);
      if (k == 0 && mxIsDouble(prhs[0]) && mxGetNumberOfElements(prhs[0]) == 1) d << " = " << *mxGetPr(prhs[0]);
    }
    d << ") with " << nlhs << " outputs";
    call.description = d.str();
  }

  // What the gateway and the arity test decide.
  const Function* f = nullptr;
  std::optional<std::string> expected;
  if (prhs.empty() || !mxIsDouble(prhs[0]) || mxGetM(prhs[0]) != 1 || mxGetN(prhs[0]) != 1) {
    expected = bad_call_message(m);
  } else {
    const long long selected = selected_id(*mxGetPr(prhs[0]));
    if (selected < 0 || selected >= static_cast<long long>(m.functions.size())) {
      expected = bad_id_message();
    } else {
      f = &m.functions[static_cast<std::size_t>(selected)];
      if (!arity_holds(*f, nlhs, static_cast<int>(prhs.size()) - 1)) expected = arity_message(*f);
    }
  }

  if (f && !expected && f->affordable &&
      !f->affordable(std::vector<const mxArray*>(prhs.begin() + 1, prhs.end()))) {
    if (trace) {
      const std::string line = call.description + ": not made, beyond a fuzz run's budget\n";
      [[maybe_unused]] ssize_t n = write(report_fd, line.data(), line.size());
    }
    return;
  }

  std::vector<Snapshot> inputs;
  for (const mxArray* a : prhs) inputs.emplace_back(a);
  mxArray* plhs[kSlots] = {};
  const long arrays_before = mxPlatformLiveArrays();
  const std::size_t objects_before = m.live_count();
  // Liveness of the handle a destructor is given, before the call.
  bool deleting_live = false;
  if (f && f->role == Function::destructor && !expected && mxIsDouble(prhs[1]) &&
      mxIsComplex(prhs[1]) && mxGetNumberOfElements(prhs[1]) == 1) {
    std::uint64_t word;
    std::memcpy(&word, mxGetPr(prhs[1]), sizeof word);
    deleting_live = m.is_live(word);
  }

  std::optional<std::string> error;
  try {
    mexFunction(nlhs, plhs, static_cast<int>(prhs.size()), prhs.data());
  } catch (const MexError& e) {
    error = e.message;
  }
  mexPlatformTakeCommandWindow();
  if (mexPlatformLocks() != (m.live_count() > 0 ? 1 : 0))
    broken(m, call, "the module is " + std::string(mexPlatformLocks() ? "" : "not ") +
                        "locked with " + std::to_string(m.live_count()) + " live objects");
  if (trace) {
    const std::string line = call.description + ": " + (error ? *error : "ok") + "\n";
    [[maybe_unused]] ssize_t n = write(report_fd, line.data(), line.size());
  }

  for (std::size_t k = 0; k < prhs.size(); ++k)
    if (!(Snapshot(prhs[k]) == inputs[k])) broken(m, call, "input " + std::to_string(k) + " was written");

  if (error) {
    if (expected && *error != *expected)
      broken(m, call, "raised \"" + *error + "\" where \"" + *expected + "\" was due");
    if (!expected && !is_call_message(m, *f, *error, prhs.size() > 1 ? text_of(prhs[1]) : ""))
      broken(m, call, "raised \"" + *error + "\", which is none of the fixed messages of " + f->name);
    for (int k = 0; k < kSlots; ++k)
      if (plhs[k]) broken(m, call, "a failed call left output slot " + std::to_string(k) + " filled");
    if (mxPlatformLiveArrays() != arrays_before) broken(m, call, "a failed call left arrays behind");
    if (m.live_count() != objects_before) broken(m, call, "a failed call created or destroyed an object");
    return;
  }

  if (expected) broken(m, call, "succeeded where \"" + *expected + "\" was due");
  for (int k = 0; k < kSlots; ++k)
    if ((plhs[k] != nullptr) != (k < f->outputs))
      broken(m, call, "output slot " + std::to_string(k) + (plhs[k] ? " filled" : " left empty"));
  if (mxPlatformLiveArrays() != arrays_before + f->outputs)
    broken(m, call, "the call made arrays besides its outputs, or destroyed some");

  const long change = static_cast<long>(m.live_count()) - static_cast<long>(objects_before);
  switch (f->role) {
    case Function::constructor:
    case Function::file_constructor: {
      const mxArray* out = plhs[0];
      const std::size_t n = mxGetNumberOfElements(out);
      if (!mxIsDouble(out) || !mxIsComplex(out)) broken(m, call, "the constructor's output holds no handles");
      if (change != static_cast<long>(n)) broken(m, call, "the constructor made another number of objects than handles");
      for (std::size_t i = 0; i < n; ++i) {
        if (mxGetPi(out)[i] != m.type_code) broken(m, call, "a new handle carries another type code");
        const Handle h{bits_of(mxGetPr(out)[i]), m.type_code};
        if (!m.is_live(h.bits)) broken(m, call, "a new handle names no live object");
        s.made.push_back(h);
      }
      break;
    }
    case Function::destructor:
      if (change != (deleting_live ? -1 : 0))
        broken(m, call, "the destructor changed the live objects by " + std::to_string(change));
      break;
    case Function::plain:
      if (change != 0) broken(m, call, "the call changed the number of live objects");
      break;
  }

  for (int k = 0; k < f->outputs; ++k) {
    if (s.pool.size() == kPoolSize) s.pool.erase(s.pool.begin());
    s.pool.emplace_back(plhs[k]);
  }
}

// Deletes every object this input made that is still live.
void release_all(Session& s) {
  std::set<std::uint64_t> done;
  for (const Handle& h : s.made) {
    if (!done.insert(h.bits).second || !s.module.is_live(h.bits)) continue;
    Array id(mxCreateDoubleMatrix(1, 1, mxREAL));
    *mxGetPr(id.get()) = s.module.delete_id;
    Array handle(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
    std::memcpy(mxGetPr(handle.get()), &h.bits, sizeof h.bits);
    *mxGetPi(handle.get()) = h.type_code;
    const mxArray* prhs[] = {id.get(), handle.get()};
    mxArray* plhs[1] = {};
    try {
      mexFunction(0, plhs, 2, prhs);
    } catch (const MexError& e) {
      broken(s.module, {"release at the end of the input"}, "deleting a live object raised \"" + e.message + "\"");
    }
  }
  if (s.module.live_count() != 0)
    broken(s.module, {"release at the end of the input"}, "objects remain that no handle of the input names");
}

}  // namespace

std::vector<double> values_of(const mxArray* a) {
  const std::size_t n = mxGetNumberOfElements(a);
  const void* data = mxGetData(a);
  std::vector<double> values;
  auto all = [&](auto type) {
    using T = decltype(type);
    for (std::size_t i = 0; i < n; ++i) {
      T v;
      std::memcpy(&v, static_cast<const unsigned char*>(data) + i * sizeof v, sizeof v);
      values.push_back(static_cast<double>(v));
    }
  };
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: all(double{}); break;
    case mxSINGLE_CLASS: all(float{}); break;
    case mxINT8_CLASS: all(std::int8_t{}); break;
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: all(std::uint8_t{}); break;
    case mxINT16_CLASS: all(std::int16_t{}); break;
    case mxUINT16_CLASS: all(std::uint16_t{}); break;
    case mxINT32_CLASS: all(std::int32_t{}); break;
    case mxUINT32_CLASS: all(std::uint32_t{}); break;
    case mxINT64_CLASS: all(std::int64_t{}); break;
    case mxUINT64_CLASS: all(std::uint64_t{}); break;
    default: break;
  }
  return values;
}

void initialise(const ModuleSpec& module) {
  // The modules print to standard output; the reports go where standard
  // error went, even when the fuzzer later closes it.
  report_fd = dup(2);
  for (std::size_t k = 0; k < module.functions.size(); ++k)
    if (module.functions[k].id != static_cast<int>(k))
      broken(module, {"the table of functions"}, module.functions[k].name + " does not stand at its ID");
  trace = std::getenv("FUZZ_TRACE") != nullptr;
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    close(null);
  }
}

void run_input(const ModuleSpec& module, const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Session s{module, {}, {}};
  const long arrays_at_start = mxPlatformLiveArrays();
  for (int calls = 0; calls < kMaxCalls && !in.empty(); ++calls) run_call(s, in);
  s.pool.clear();
  release_all(s);
  if (mxPlatformLiveArrays() != arrays_at_start)
    broken(module, {"end of the input"}, "arrays remain that no output slot held");
}

}  // namespace fuzz
