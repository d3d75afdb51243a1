#include "messages.h"

namespace fuzz {

std::string bad_call_message(const ModuleSpec& module) {
  return "Illegal call to mex functions in " + module.name;
}

std::string bad_id_message() { return "Illegal function ID parameter"; }

std::string arity_message(const Function& function) {
  return "Wrong number of arguments to function " + function.name;
}

namespace {

bool is_class_message(const ModuleSpec& module, const Argument& a, const std::string& message) {
  switch (a.kind) {
    case Kind::single_handle:
    case Kind::handles:
      return message == "Wrong pointer type, expecting " + module.class_name + " * for argument " + a.name ||
             message == "Invalid or deleted " + module.class_name + " object for argument " + a.name;
    case Kind::scalar:
      return message == "Expecting numeric scalar for argument " + a.name;
    case Kind::matrix:
      return message == "Expecting numeric matrix for argument " + a.name;
    case Kind::string:
    case Kind::characters:
      return message == "Expecting string for argument " + a.name;
  }
  return false;
}

}  // namespace

bool is_call_message(const ModuleSpec& module, const Function& function, const std::string& message,
                     const std::string& file_name) {
  if (message == "Out of memory") return true;
  for (const Argument& a : function.arguments) {
    // Texts have no shape test.
    if (a.kind != Kind::string && message == "Error in dimension of argument " + a.name) return true;
    if (is_class_message(module, a, message)) return true;
  }
  if (function.role == Function::file_constructor)
    return message == "Cannot open file '" + file_name + "'." ||
           message == "Calibration file '" + file_name + "' is shorter than 120 bytes";
  return false;
}

}  // namespace fuzz
