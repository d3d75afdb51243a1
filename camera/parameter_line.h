// The parameter line both camera classes print when they are built.
#ifndef CAMERA_PARAMETER_LINE_H
#define CAMERA_PARAMETER_LINE_H

#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include "parameters.h"

namespace unified_sphere {

// A stream in the default state (general notation, six significant digits)
// and the classic locale, whatever std::cout has been set to: the numbers of
// a line are formatted here and the finished line is written to std::cout.
class LineBuilder {
 public:
  LineBuilder() { out_.imbue(std::locale::classic()); }
  template <class T>
  LineBuilder& operator<<(const T& value) {
    out_ << value;
    return *this;
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// "xi = …, k1 = …, k2 = …, p1 = …, p2 = …, gamma1 = …, gamma2 = …, u0 = …, v0 = …"
inline void append_parameters(LineBuilder& line, const Parameters& p) {
  line << "xi = " << p.xi << ", k1 = " << p.k1 << ", k2 = " << p.k2 << ", p1 = " << p.p1
       << ", p2 = " << p.p2 << ", gamma1 = " << p.gamma1 << ", gamma2 = " << p.gamma2
       << ", u0 = " << p.u0 << ", v0 = " << p.v0;
}

// What a camera built from the nine values prints: the parameter line, then
// "No distortion!!!" when the distortion test holds.
inline void print_parameters(const Parameters& p) {
  LineBuilder line;
  append_parameters(line, p);
  std::cout << line.str() << std::endl;
  if (p.distortion_free) std::cout << "No distortion!!!" << std::endl;
}

}  // namespace unified_sphere

#endif  // CAMERA_PARAMETER_LINE_H
