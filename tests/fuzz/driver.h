// The fuzz driver shared by the module targets. An input is a sequence
// of calls; the bytes decide each call's function ID, requested output count,
// arguments (class, sparse and complex flags, shape, values, and for handles
// whether they name a live, deleted, forged or null object). The driver builds
// the arguments through the platform layer, calls the module's mexFunction
// and checks, beyond the sanitizers, what every call must leave behind:
//   - a raised message is one of the fixed forms (messages.h) or one of the
//     function's own;
//   - a failed call made no output, left no array and created no object;
//   - a call that succeeds passed the gateway and the arity rule, fills
//     exactly its output slots and changes the set of live objects only as
//     its constructor or destructor should;
//   - no call writes into its inputs;
//   - the module is locked exactly while it has live objects.
// At the end of an input every object it made is deleted through the module,
// so that the module's registry is empty again and no array is left.
//
// Input layout (bytes read from the front; a finished input reads as zeros):
//   call     := id nlhs nargs argument*     nlhs = byte % 10, nargs = byte % A,
//                                           A = 11, or 3 more than the most
//                                           arguments a function takes
//   id       := kind byte...                see read_id() in driver.cpp
//   argument := class shape values          see read_argument() in driver.cpp
// tests/fuzz/make_corpus.py writes seed inputs in this layout.
#ifndef TESTS_FUZZ_DRIVER_H
#define TESTS_FUZZ_DRIVER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform_host.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace fuzz {

// The argument kinds of the module functions, as their callers see them.
enum class Kind {
  single_handle,  // THIS, one handle
  handles,        // THIS, an array of handles
  scalar,         // one number
  matrix,         // an array of numbers
  string,         // a text
  characters,     // an array of characters
  whole_array,    // a real array of the classes `classes`, at most `max_dims` dimensions
  sized_matrix,   // a real double matrix of exactly `rows` x `cols`
  double_matrix,  // a real double matrix of any size
};

struct Argument {
  std::string name;
  Kind kind;
  std::string classes = {};         // whole_array: "uint8, uint16, single or double"
  std::size_t max_dims = 0;         // whole_array
  std::size_t rows = 0, cols = 0;   // sized_matrix
};

inline Argument whole_array(std::string name, std::string classes, std::size_t max_dims) {
  return {std::move(name), Kind::whole_array, std::move(classes), max_dims};
}
inline Argument sized_matrix(std::string name, std::size_t rows, std::size_t cols) {
  return {std::move(name), Kind::sized_matrix, {}, 0, rows, cols};
}

struct Function {
  enum Role { plain, constructor, destructor, file_constructor };
  int id;  // the module's constant, which is also its position in `functions`
  std::string name;
  std::vector<Argument> arguments;
  int outputs;
  Role role = plain;
  // The messages of the function's own tests of its values, beyond those of
  // its arguments' kinds; '*' stands for any text.
  std::vector<std::string> messages = {};
  // False for a call, past the gateway and the arity test, that the module
  // would carry out at a cost in time or memory beyond what a fuzz run
  // affords (a rectified view of millions of pixels): such a call is not
  // made. Given the arguments after the ID; null: every call is made.
  bool (*affordable)(const std::vector<const mxArray*>& arguments) = nullptr;
};

struct ModuleSpec {
  std::string name;        // "dioptre"
  std::string class_name;  // "CataCamera", or empty for a module without objects
  double type_code;        // of forged handles, for a module without objects
  std::vector<double> foreign_type_codes;  // the other modules' classes
  std::vector<Function> functions;         // in ID order, checked by initialise()
  int delete_id;                           // -1 without objects
  // The module's registry of live objects.
  std::size_t (*live_count)();
  bool (*is_live)(std::uint64_t word);
  // Texts a character array may carry. When `any_text` is false, every
  // character array holds one of them (or a leading part of one), so that
  // the module never sees a file name other than the fixtures'.
  std::vector<std::string> texts;
  bool any_text = true;
  // Elements of an argument at most, texts excepted.
  std::size_t max_elements = 64;
};

// A module without objects: no registry, nothing live.
inline std::size_t no_objects() { return 0; }
inline bool never_live(std::uint64_t) { return false; }

// The real parts of a numeric or logical array as doubles, in storage order;
// empty for other classes. For the affordability tests of the targets.
std::vector<double> values_of(const mxArray* array);

// Discards standard output and keeps a descriptor for reports; aborts when a
// function of the module does not stand at its ID.
void initialise(const ModuleSpec& module);

// Runs one input; a broken rule is reported and aborts the process.
void run_input(const ModuleSpec& module, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

#endif
