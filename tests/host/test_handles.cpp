// Object handles: writing and reading them on platform arrays, type-code
// matching, the layout of handle words, and the live-object registry of each
// module seen through its delete, vectorised and non-vectorised wrappers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "handles.h"
#include "objects.h"
#include "../../dioptre/dioptre_ids.h"
#include "../../meridian/meridian_ids.h"
#include "../../sampler/sampler_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"

using namespace host;

namespace {

constexpr double two32 = 4294967296.0;

std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double double_of(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// A complex double array of the given real and imaginary parts.
Array handle_array(std::vector<size_t> d, const std::vector<double>& re, const std::vector<double>& im) {
  std::vector<mwSize> sizes(d.begin(), d.end());
  Array a(mxCreateNumericArray(sizes.size(), sizes.data(), mxDOUBLE_CLASS, mxCOMPLEX));
  for (size_t i = 0; i < re.size(); ++i) {
    mxGetPr(a.get())[i] = re[i];
    mxGetPi(a.get())[i] = im[i];
  }
  return a;
}

// ---- on platform arrays ----

TEST(Handles, RoundTripKeepsEveryWord) {
  const binding::handle_word words[4] = {0x0010000012345678ull, 0xBFEFFFFFFFFFFFFFull, 0,
                                         0xDEADBEEF00001230ull};
  Array a = handle_array({2, 2}, {}, {});
  binding::_put_pointer(a.get(), words, 249056.0);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mxGetPi(a.get())[i], 249056.0);
    EXPECT_EQ(bits_of(mxGetPr(a.get())[i]), words[i]);  // all 64 bits, on every host
  }
  EXPECT_FALSE(std::signbit(mxGetPr(a.get())[2]));  // the null word reads as +0.0
  binding::handle_word back[4] = {};
  ASSERT_EQ(binding::_get_pointer(back, a.get(), 249056), 1);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], words[i]);
}

// The high half of a word is a tag spread over the bits that keep the real
// part a normal number: every one of the 30 tag bits lands on its own bit,
// and whatever the tag and the low half, std::fpclassify sees a normal
// number.
TEST(Handles, HighHalfKeepsTheRealPartNormal) {
  const std::uint32_t base = binding::high_half(0);
  std::uint32_t seen = 0;
  for (int k = 0; k < 30; ++k) {
    const std::uint32_t moved = binding::high_half(1u << k) ^ base;
    EXPECT_EQ(moved & (moved - 1), 0u) << "tag bit " << k << " lands on one bit";
    EXPECT_EQ(moved & seen, 0u) << "tag bit " << k << " lands on a bit of its own";
    seen |= moved;
  }
  for (std::uint32_t tag : {0u, 1u, 0xFFFFFu, 0x100000u, 0x1FFFFFFFu, 0x20000000u, 0x3FFFFFFFu,
                            0xFFFFFFFFu, 0x12345678u}) {
    for (std::uint64_t low : {0ull, 1ull, 0xFFFFFFFFull, 0x80000000ull}) {
      const double real = double_of((std::uint64_t{binding::high_half(tag)} << 32) | low);
      EXPECT_EQ(std::fpclassify(real), FP_NORMAL) << std::hex << tag << " " << low;
    }
  }
}

struct Code {
  const char* name;
  double imag;
  int accepted;
};

void PrintTo(const Code& c, std::ostream* os) { *os << c.name; }

// Wanted: 249056. The imaginary part is truncated to 64 bits and its low 32
// bits compared; NaN and values beyond 64 bits never match.
const Code codes[] = {
    {"exact", 249056, 1},
    {"plus_0_9", 249056.9, 1},
    {"minus_0_1", 249055.9, 0},
    {"plus_2_32", 249056 + two32, 1},
    {"minus_2_32", 249056 - two32, 1},
    {"minus_2_32_truncates_up", 249056 - two32 - 0.5, 1},
    {"other_class", 481256, 0},
    {"negated", -249056, 0},
    {"nan", std::numeric_limits<double>::quiet_NaN(), 0},
    {"inf", std::numeric_limits<double>::infinity(), 0},
    {"minus_inf", -std::numeric_limits<double>::infinity(), 0},
    {"beyond_64_bits", 249056 + 18446744073709551616.0, 0},
};

class TypeCode : public ::testing::TestWithParam<Code> {};

TEST_P(TypeCode, MatchesModulo2To32) {
  const Code& c = GetParam();
  const binding::handle_word word = 0x0030000087654321ull;
  Array a = handle_array({1, 1}, {}, {});
  binding::_put_pointer(a.get(), &word, 249056.0);
  mxGetPi(a.get())[0] = c.imag;
  binding::handle_word back = 0;
  EXPECT_EQ(binding::_get_pointer(&back, a.get(), 249056), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(back, word);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, TypeCode, ::testing::ValuesIn(codes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, RefusesArraysThatCarryNoHandles) {
  const binding::handle_word word = 0x0030000087654321ull;
  Array good = handle_array({1, 1}, {}, {});
  binding::_put_pointer(good.get(), &word, 301728.0);

  Array real = doubles({1, 1}, {mxGetPr(good.get())[0]});
  Array single(mxCreateNumericArray(2, std::vector<mwSize>{1, 1}.data(), mxSINGLE_CLASS, mxCOMPLEX));
  static_cast<float*>(mxGetImagData(single.get()))[0] = 301728.0f;
  Array sparse_handle = sparse(copy(good.get()));
  Array mixed = handle_array({1, 2}, {mxGetPr(good.get())[0], mxGetPr(good.get())[0]}, {301728, 249056});
  Array letters = text("ab");

  for (const mxArray* a : {real.get(), single.get(), sparse_handle.get(), mixed.get(), letters.get()}) {
    binding::handle_word back[2] = {0, 0};
    EXPECT_EQ(binding::_get_pointer(back, a, 301728), 0);
    EXPECT_EQ(back[1], 0u);
  }
  binding::handle_word back = 0;
  EXPECT_EQ(binding::_get_pointer(&back, good.get(), 301728), 1);
}

// An empty array of handles may arrive real (the host keeps no imaginary
// part of an empty array); it reads as no handles. A non-empty real array
// still carries none.
TEST(Handles, EmptyRealArrayReadsAsNoHandles) {
  for (std::vector<size_t> d : {std::vector<size_t>{0, 0}, {1, 0}, {0, 3}, {2, 0, 4}}) {
    Array empty = doubles(d);
    binding::handle_word back = 7;
    EXPECT_EQ(binding::_get_pointer(&back, empty.get(), 249056), 1);
    EXPECT_EQ(back, 7u);
    EXPECT_EQ(binding::_get_pointer(&back, sparse(doubles(d)).get(), 249056), 0);
    EXPECT_EQ(binding::_get_pointer(&back, numeric(mxSINGLE_CLASS, d).get(), 249056), 0);
  }
  binding::handle_word back = 0;
  EXPECT_EQ(binding::_get_pointer(&back, doubles({1, 1}).get(), 249056), 0);
}

TEST(Handles, OnlyTheExactCodeIsConverted) {
  for (unsigned found : {0u, 249056u, 481256u, 301728u})
    EXPECT_EQ(binding::__cvt_type(0x0030000087654321ull, found, 249056u), 0u);
}

// ---- the registry's words ----

struct probe_object {
  char payload[24];
};

}  // namespace

template <>
struct binding::class_info<probe_object> {
  static constexpr const char* name = "probe_object";
  static constexpr unsigned type_code = 777;
};

namespace {

binding::handle_word adopt_new() {
  auto object = std::make_unique<probe_object>();
  return binding::adopt(object);
}

probe_object* object_of(binding::handle_word word) {
  return binding::live_objects<probe_object>().find(word);
}

// On i386 the low half of a word is the object's address; on every host the
// real part is a normal number and the handle an older build wrote for the
// same object (the bare address, zero above it) names nothing.
TEST(HandleWords, LayoutOfTheHost) {
  for (int k = 0; k < 100; ++k) {
    const binding::handle_word word = adopt_new();
    probe_object* object = object_of(word);
    ASSERT_NE(object, nullptr);
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    EXPECT_EQ(std::fpclassify(double_of(word)), FP_NORMAL);
    if (sizeof(void*) == 4) {
      EXPECT_EQ(word & 0xFFFFFFFFu, address);
    }
    EXPECT_EQ(object_of(address), nullptr);  // the old layout
    binding::destroy(object);
    EXPECT_EQ(object_of(word), nullptr);
  }
  EXPECT_TRUE(binding::live_objects<probe_object>().empty());
}

// Destroy, then create until the allocator hands out the same address again:
// the new object's word differs, and the old word names nothing.
TEST(HandleWords, ReusedAddressGetsAnotherWord) {
  int reused = 0;
  for (int k = 0; k < 200; ++k) {
    const binding::handle_word old = adopt_new();
    probe_object* old_object = object_of(old);
    binding::destroy(old_object);
    const binding::handle_word word = adopt_new();
    probe_object* object = object_of(word);
    if (object == old_object) ++reused;
    EXPECT_NE(word, old);
    EXPECT_EQ(object_of(old), nullptr);
    binding::destroy(object);
  }
#if defined(__SANITIZE_ADDRESS__)
  (void)reused;  // AddressSanitizer holds freed memory back from reuse
#else
  EXPECT_GT(reused, 0) << "the allocator never reused an address; the test proves nothing";
#endif
}

// The module is locked from its first live object to its last.
TEST(HandleWords, LockedWhileAnObjectLives) {
  const long before = mexPlatformLocks();
  const binding::handle_word a = adopt_new();
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  const binding::handle_word b = adopt_new();
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  binding::destroy(object_of(a));
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  binding::destroy(object_of(b));
  EXPECT_EQ(mexPlatformLocks(), before);
}

// ---- the registry, through the modules ----

Result make_camera(const Module& m) {
  Array name = text(fixtures::shared_calibration_file());
  return m.call(1, dioptre_ids::CataCamera_new, {name.get()});
}

Result make_lines(const Module& m) {
  std::vector<Array> p;
  for (double v : {0.9, 0.0, 0.0, 0.0, 0.0, 300.0, 310.0, 320.0, 240.0}) p.push_back(scalar(v));
  std::vector<const mxArray*> args;
  Array id = scalar(meridian_ids::OmniLines_new);
  args.push_back(id.get());
  for (const Array& a : p) args.push_back(a.get());
  return m.call(1, args);
}

Result make_abc(const Module& m) { return m.call(1, sampler_ids::abc_new, {}); }

struct ObjectModule {
  const char* module;
  const char* class_name;
  double type_code;
  Result (*make)(const Module&);
  double delete_id;
  double vectorised_id;  // THIS and `vectorised_extra` numbers, one output
  int vectorised_extra;
  double single_id;      // THIS and `single_extra` numbers, no output
  int single_extra;
  const char* destroyed;  // what a delete prints
};

void PrintTo(const ObjectModule& t, std::ostream* os) { *os << t.module; }

const ObjectModule object_modules[] = {
    {"dioptre", "CataCamera", 249056, make_camera, dioptre_ids::CataCamera_delete,
     dioptre_ids::CataCamera_getV, 0, dioptre_ids::CataCamera_distortion, 4,
     "Destroying class CataCamera!\n"},
    {"meridian", "OmniLines", 481256, make_lines, meridian_ids::OmniLines_delete,
     meridian_ids::OmniLines_stepNormalisedPlane, 1, meridian_ids::OmniLines_distortion, 4,
     "Destroying class OmniLines!\n"},
    {"sampler", "abc", 301728, make_abc, sampler_ids::abc_delete, sampler_ids::abc_get_jkl, 0,
     sampler_ids::abc_set_jkl, 1, ""},
};

class Registry : public ::testing::TestWithParam<ObjectModule> {
 protected:
  Registry() : t_(GetParam()), m_(t_.module) {}

  Array make() {
    Result r = t_.make(m_);
    EXPECT_FALSE(r.error) << *r.error;
    return std::move(r.outputs.at(0));
  }
  Result call_with(double id, int nlhs, const mxArray* self, int extra) {
    std::vector<Array> numbers;
    for (int k = 0; k < extra; ++k) numbers.push_back(scalar(0.25));
    Array id_array = scalar(id);
    std::vector<const mxArray*> args{id_array.get(), self};
    for (const Array& a : numbers) args.push_back(a.get());
    return m_.call(nlhs, args);
  }
  Result vectorised(const mxArray* self) { return call_with(t_.vectorised_id, 1, self, t_.vectorised_extra); }
  Result single(const mxArray* self) { return call_with(t_.single_id, 0, self, t_.single_extra); }
  Result destroy(const mxArray* self) { return m_.call(0, t_.delete_id, {self}); }

  std::string invalid() const {
    return std::string("Invalid or deleted ") + t_.class_name + " object for argument THIS";
  }
  std::string wrong_pointer() const {
    return std::string("Wrong pointer type, expecting ") + t_.class_name + " * for argument THIS";
  }
  // Every wrapper that takes THIS refuses the handle with the message, and
  // leaves nothing behind.
  void expect_refused_everywhere(const mxArray* self, const std::string& message) {
    Result results[] = {vectorised(self), single(self), destroy(self)};
    for (const Result& r : results) {
      EXPECT_EQ(r.error, message);
      for (const Array& o : r.outputs) EXPECT_EQ(o, nullptr);
      EXPECT_EQ(r.arrays_left, 0);
      EXPECT_EQ(r.out, "");
    }
  }
  void expect_works(const mxArray* self) {
    Result r = vectorised(self);
    EXPECT_FALSE(r.error) << *r.error;
  }
  void expect_destroyed(const mxArray* self) {
    Result r = destroy(self);
    EXPECT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.out, t_.destroyed);
    EXPECT_EQ(r.arrays_left, 0);
  }

  const ObjectModule& t_;
  Module m_;
};

TEST_P(Registry, NewHandleNamesALiveObject) {
  Array h = make();
  ASSERT_TRUE(mxIsComplex(h.get()));
  EXPECT_EQ(dims(h.get()), (std::vector<size_t>{1, 1}));
  EXPECT_EQ(imags(h.get()), std::vector<double>{t_.type_code});
  EXPECT_NE(bits_of(reals(h.get())[0]), 0u);
  // A tag (i386) or a key (64-bit) above the low half: never the bare
  // address an older build wrote, and a normal number.
  EXPECT_NE(bits_of(reals(h.get())[0]) >> 32, 0u);
  EXPECT_EQ(std::fpclassify(reals(h.get())[0]), FP_NORMAL);
  EXPECT_FALSE(single(h.get()).error);
  expect_works(h.get());
  Array copied = copy(h.get());  // a copy names the same object
  expect_destroyed(copied.get());
  expect_refused_everywhere(h.get(), invalid());
}

TEST_P(Registry, StaleHandleIsRefusedAndDestroysNothing) {
  Array h1 = make();
  Array h2 = make();
  expect_destroyed(h1.get());
  expect_refused_everywhere(h1.get(), invalid());  // the delete among them is a double delete
  // One stale element spoils a handle array.
  Array both = handle_array({1, 2}, {reals(h2.get())[0], reals(h1.get())[0]}, {t_.type_code, t_.type_code});
  EXPECT_EQ(vectorised(both.get()).error, invalid());
  expect_works(h2.get());
  expect_destroyed(h2.get());
}

// The reproducer of a stale handle at a reused address: keep a copy, delete,
// make another object (at the same address more often than not), and the
// copy is refused by every wrapper, the delete among them, while the new
// object lives on.
TEST_P(Registry, StaleHandleAtAReusedAddressIsRefused) {
  int same_low_half = 0;
  for (int k = 0; k < 50; ++k) {
    Array h1 = make();
    Array old = copy(h1.get());
    expect_destroyed(h1.get());
    Array h2 = make();
    if ((bits_of(reals(old.get())[0]) & 0xFFFFFFFFu) == (bits_of(reals(h2.get())[0]) & 0xFFFFFFFFu))
      ++same_low_half;
    expect_refused_everywhere(old.get(), invalid());
    expect_works(h2.get());
    expect_destroyed(h2.get());
  }
  if (sizeof(void*) == 4) {
    EXPECT_GT(same_low_half, 0) << "no address was reused; the test proves nothing";
  }
}

// The module stays locked while it has a live object, and only then.
TEST_P(Registry, LockedFromTheFirstObjectToTheLast) {
  const long before = mexPlatformLocks();
  Array a = make();
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  Array b = make();
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_refused_everywhere(complex_scalar(0.5, t_.type_code).get(), invalid());
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_destroyed(a.get());
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_destroyed(b.get());
  EXPECT_EQ(mexPlatformLocks(), before);
  expect_refused_everywhere(b.get(), invalid());  // a double delete unlocks nothing
  EXPECT_EQ(mexPlatformLocks(), before);
}

// An empty real double array stands for an empty array of handles in the
// vectorised form: empty results of its shape. The non-vectorised form
// still wants one element.
TEST_P(Registry, EmptyRealArrayIsAnEmptyArrayOfHandles) {
  for (std::vector<size_t> d : {std::vector<size_t>{1, 0}, {0, 3}, {0, 0}}) {
    Array empty = doubles(d);
    Result r = vectorised(empty.get());
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(mxGetNumberOfElements(r[0]), 0u);
    std::vector<size_t> got = dims(r[0]);
    ASSERT_GE(got.size(), d.size());
    EXPECT_EQ(std::vector<size_t>(got.end() - d.size(), got.end()), d);
    EXPECT_EQ(r.arrays_left, 0);
    EXPECT_EQ(single(empty.get()).error, "Error in dimension of argument THIS");
  }
  Array real = doubles({1, 2}, {1, 2});
  EXPECT_EQ(vectorised(real.get()).error, wrong_pointer());
}

// A refused handle argument gets its class message without storage of its
// size: these sparse arrays store nothing, and as full doubles would need
// 80 GB.
TEST_P(Registry, HugeSparseHandleArgumentGetsItsClassMessage) {
  for (mxClassID id : {mxDOUBLE_CLASS, mxLOGICAL_CLASS}) {
    Array big(mxPlatformCreateEmptySparse(100000, 100000, id));
    Result vectorised_call = vectorised(big.get());
    EXPECT_EQ(vectorised_call.error, wrong_pointer());
    EXPECT_EQ(vectorised_call.arrays_left, 0);
    // One handle wanted: the shape message comes first.
    EXPECT_EQ(single(big.get()).error, "Error in dimension of argument THIS");
    EXPECT_EQ(destroy(big.get()).error, "Error in dimension of argument THIS");
  }
}

TEST_P(Registry, ForgedAddressIsRefused) {
  Array h = make();
  // Made-up addresses with the right type code: next to the live object, and
  // the address of something that is no object of the module at all.
  int local = 0;
  binding::handle_word live = 0;
  ASSERT_EQ(binding::_get_pointer(&live, h.get(), static_cast<unsigned>(t_.type_code)), 1);
  const binding::handle_word local_address = reinterpret_cast<std::uintptr_t>(&local);
  const binding::handle_word forgeries[] = {live + 8, live - 1, live ^ (binding::handle_word{1} << 40),
                                            local_address, live & 0xFFFFFFFFu};
  for (binding::handle_word word : forgeries) {
    Array forged = handle_array({1, 1}, {}, {});
    binding::_put_pointer(forged.get(), &word, t_.type_code);
    expect_refused_everywhere(forged.get(), invalid());
  }
  expect_destroyed(h.get());
}

TEST_P(Registry, NullHandleIsRefusedExceptByDelete) {
  Array null_handle = complex_scalar(0.0, t_.type_code);
  Result refused[] = {vectorised(null_handle.get()), single(null_handle.get())};
  for (const Result& r : refused) {
    EXPECT_EQ(r.error, invalid());
    EXPECT_EQ(r.arrays_left, 0);
  }
  Result r = destroy(null_handle.get());
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.outputs.at(0), nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

TEST_P(Registry, TypeCodeIsTestedBeforeTheAddress) {
  Array h = make();
  const double address_part = reals(h.get())[0];
  struct Variant {
    double imag;
    bool accepted;
  };
  for (Variant v : {Variant{t_.type_code + 0.9, true}, Variant{t_.type_code + two32, true},
                    Variant{t_.type_code - 0.1, false},
                    Variant{std::numeric_limits<double>::quiet_NaN(), false},
                    Variant{std::numeric_limits<double>::infinity(), false}}) {
    Array variant = complex_scalar(address_part, v.imag);
    if (v.accepted) expect_works(variant.get());
    else expect_refused_everywhere(variant.get(), wrong_pointer());
  }
  // A stale handle with a wrong code gets the type-code message.
  Array stale = copy(h.get());
  expect_destroyed(h.get());
  Array stale_wrong = complex_scalar(address_part, t_.type_code - 0.1);
  expect_refused_everywhere(stale_wrong.get(), wrong_pointer());
  expect_refused_everywhere(stale.get(), invalid());
}

TEST_P(Registry, RefusesWhatCarriesNoHandleOfTheClass) {
  Array h = make();
  const double address_part = reals(h.get())[0];
  Array real = scalar(address_part);
  Array complex_single(mxCreateNumericArray(2, std::vector<mwSize>{1, 1}.data(), mxSINGLE_CLASS, mxCOMPLEX));
  static_cast<float*>(mxGetImagData(complex_single.get()))[0] = static_cast<float>(t_.type_code);
  Array sparse_handle = sparse(copy(h.get()));
  Array letters = text("h");
  for (const mxArray* a : {real.get(), complex_single.get(), sparse_handle.get(), letters.get()})
    expect_refused_everywhere(a, wrong_pointer());
  // Mixed codes in one array, in either order.
  for (double other : {249056.0, 481256.0, 301728.0}) {
    if (other == t_.type_code) continue;
    Array mixed = handle_array({1, 2}, {address_part, address_part}, {t_.type_code, other});
    EXPECT_EQ(vectorised(mixed.get()).error, wrong_pointer());
    Array mixed_back = handle_array({2, 1}, {address_part, address_part}, {other, t_.type_code});
    EXPECT_EQ(vectorised(mixed_back.get()).error, wrong_pointer());
  }
  expect_works(h.get());
  expect_destroyed(h.get());
}

TEST_P(Registry, HandleOfAnotherModuleIsRefused) {
  for (const ObjectModule& other : object_modules) {
    if (std::string(other.module) == t_.module) continue;
    Module m(other.module);
    Result made = other.make(m);
    ASSERT_FALSE(made.error);
    expect_refused_everywhere(made[0], wrong_pointer());
    EXPECT_FALSE(m.call(0, other.delete_id, {made[0]}).error);
  }
}

// The same for number arguments, first and later ones.
TEST(HugeSparseNumbers, GetTheirClassMessage) {
  Module dioptre("dioptre"), meridian("meridian"), sampler("sampler");
  Result camera = make_camera(dioptre), lines = make_lines(meridian), abc = make_abc(sampler);
  struct Case {
    const Module& m;
    const mxArray* self;
    double id;
    int nlhs;
    bool big_first;  // the huge array first among the numbers, or second
    const char* message;
  };
  const Case cases[] = {
      {dioptre, camera[0], dioptre_ids::CataCamera_lift_sphere, 3, true, "Expecting numeric matrix for argument u"},
      {dioptre, camera[0], dioptre_ids::CataCamera_lift_sphere, 3, false, "Expecting numeric matrix for argument v"},
      {meridian, lines[0], meridian_ids::OmniLines_undist2plane, 2, false, "Expecting numeric matrix for argument my_u"},
      {sampler, abc[0], sampler_ids::abc_jkl_plus, 1, true, "Expecting numeric matrix for argument x"},
  };
  for (const Case& c : cases) {
    for (mxClassID id : {mxDOUBLE_CLASS, mxLOGICAL_CLASS}) {
      Array big(mxPlatformCreateEmptySparse(100000, 100000, id));
      Array one = scalar(1), id_array = scalar(c.id);
      std::vector<const mxArray*> args{id_array.get(), c.self, c.big_first ? big.get() : one.get()};
      if (c.id != sampler_ids::abc_jkl_plus) args.push_back(c.big_first ? one.get() : big.get());
      Result r = c.m.call(c.nlhs, args);
      EXPECT_EQ(r.error, c.message);
      EXPECT_EQ(r.arrays_left, 0);
    }
  }
  EXPECT_FALSE(dioptre.call(0, dioptre_ids::CataCamera_delete, {camera[0]}).error);
  EXPECT_FALSE(meridian.call(0, meridian_ids::OmniLines_delete, {lines[0]}).error);
  EXPECT_FALSE(sampler.call(0, sampler_ids::abc_delete, {abc[0]}).error);
}

INSTANTIATE_TEST_SUITE_P(AllModules, Registry, ::testing::ValuesIn(object_modules),
                         [](const auto& info) { return std::string(info.param.module); });

}  // namespace
