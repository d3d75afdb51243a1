// The fuzz driver shared by the three module targets. An input is a sequence
// of calls; the bytes decide each call's function ID, requested output count,
// arguments (class, sparse and complex flags, shape, values, and for handles
// whether they name a live, deleted, forged or null object). The driver builds
// the arguments through the platform layer, calls the module's mexFunction
// and checks, beyond the sanitizers, what every call must leave behind:
//   - a raised message is one of the fixed forms (messages.h);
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
//   call     := id nlhs nargs argument*     nlhs = byte % 10, nargs = byte % 11
//   id       := kind byte...                see read_id() in driver.cpp
//   argument := class shape values          see read_argument() in driver.cpp
// tests/fuzz/make_corpus.py writes seed inputs in this layout.
#ifndef TESTS_FUZZ_DRIVER_H
#define TESTS_FUZZ_DRIVER_H

#include <cstddef>
#include <cstdint>
#include <string>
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
};

struct Argument {
  std::string name;
  Kind kind;
};

struct Function {
  enum Role { plain, constructor, destructor, file_constructor };
  int id;  // the module's constant, which is also its position in `functions`
  std::string name;
  std::vector<Argument> arguments;
  int outputs;
  Role role = plain;
};

struct ModuleSpec {
  std::string name;        // "dioptre"
  std::string class_name;  // "CataCamera"
  double type_code;
  std::vector<double> foreign_type_codes;  // the other modules' classes
  std::vector<Function> functions;         // in ID order, checked by initialise()
  int delete_id;
  // The module's registry of live objects.
  std::size_t (*live_count)();
  bool (*is_live)(std::uint64_t word);
  // Texts a character array may carry. When `any_text` is false, every
  // character array holds one of them (or a leading part of one), so that
  // the module never sees a file name other than the fixtures'.
  std::vector<std::string> texts;
  bool any_text = true;
};

// Discards standard output and keeps a descriptor for reports; aborts when a
// function of the module does not stand at its ID.
void initialise(const ModuleSpec& module);

// Runs one input; a broken rule is reported and aborts the process.
void run_input(const ModuleSpec& module, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

#endif
