// Object handles: writing and reading them on platform arrays, type-code
// matching, and the live-object registry of each module seen through its
// delete, vectorised and non-vectorised wrappers.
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

TEST(Handles, RoundTripKeepsEveryAddress) {
  int objects[3];
  void* addresses[4] = {&objects[0], &objects[1], nullptr, &objects[2]};
  Array a = handle_array({2, 2}, {}, {});
  binding::_put_pointer(a.get(), addresses, 249056.0);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mxGetPi(a.get())[i], 249056.0);
    const std::uint64_t expected = reinterpret_cast<std::uintptr_t>(addresses[i]);
    EXPECT_EQ(bits_of(mxGetPr(a.get())[i]), expected);  // zero above 32 bits on i386
  }
  EXPECT_FALSE(std::signbit(mxGetPr(a.get())[2]));  // a null address reads as +0.0
  void* back[4] = {};
  ASSERT_EQ(binding::_get_pointer(back, a.get(), 249056), 1);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], addresses[i]);
}

TEST(Handles, AddressWidthOfTheHost) {
  // High bits set above a 32-bit address: on i386 they are not looked at.
  Array a = handle_array({1, 1}, {double_of(0xDEADBEEF00001230ull)}, {301728});
  void* back = nullptr;
  ASSERT_EQ(binding::_get_pointer(&back, a.get(), 301728), 1);
  const std::uintptr_t expected =
      sizeof(void*) == 4 ? 0x1230u : static_cast<std::uintptr_t>(0xDEADBEEF00001230ull);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(back), expected);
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
  int object;
  void* address = &object;
  Array a = handle_array({1, 1}, {}, {});
  binding::_put_pointer(a.get(), &address, 249056.0);
  mxGetPi(a.get())[0] = c.imag;
  void* back = nullptr;
  EXPECT_EQ(binding::_get_pointer(&back, a.get(), 249056), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(back, address);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, TypeCode, ::testing::ValuesIn(codes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, RefusesArraysThatCarryNoHandles) {
  int object;
  void* address = &object;
  Array good = handle_array({1, 1}, {}, {});
  binding::_put_pointer(good.get(), &address, 301728.0);

  Array real = doubles({1, 1}, {mxGetPr(good.get())[0]});
  Array single(mxCreateNumericArray(2, std::vector<mwSize>{1, 1}.data(), mxSINGLE_CLASS, mxCOMPLEX));
  static_cast<float*>(mxGetImagData(single.get()))[0] = 301728.0f;
  Array sparse_handle = sparse(copy(good.get()));
  Array mixed = handle_array({1, 2}, {mxGetPr(good.get())[0], mxGetPr(good.get())[0]}, {301728, 249056});
  Array letters = text("ab");

  for (const mxArray* a : {real.get(), single.get(), sparse_handle.get(), mixed.get(), letters.get()}) {
    void* back[2] = {nullptr, nullptr};
    EXPECT_EQ(binding::_get_pointer(back, a, 301728), 0);
    EXPECT_EQ(back[1], nullptr);
  }
  void* back = nullptr;
  EXPECT_EQ(binding::_get_pointer(&back, good.get(), 301728), 1);
}

TEST(Handles, OnlyTheExactCodeIsConverted) {
  int object;
  for (unsigned found : {0u, 249056u, 481256u, 301728u})
    EXPECT_EQ(binding::__cvt_type(&object, found, 249056u), nullptr);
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
  if (sizeof(void*) == 4) {
    EXPECT_EQ(bits_of(reals(h.get())[0]) >> 32, 0u);
  }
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

TEST_P(Registry, ForgedAddressIsRefused) {
  Array h = make();
  // Made-up addresses with the right type code: next to the live object, and
  // the address of something that is no object of the module at all.
  int local = 0;
  void* live = nullptr;
  ASSERT_EQ(binding::_get_pointer(&live, h.get(), static_cast<unsigned>(t_.type_code)), 1);
  void* near = static_cast<char*>(live) + 8;
  for (void* address : {near, static_cast<void*>(&local)}) {
    Array forged = handle_array({1, 1}, {}, {});
    binding::_put_pointer(forged.get(), &address, t_.type_code);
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

INSTANTIATE_TEST_SUITE_P(AllModules, Registry, ::testing::ValuesIn(object_modules),
                         [](const auto& info) { return std::string(info.param.module); });

}  // namespace
