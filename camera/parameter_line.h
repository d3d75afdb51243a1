// The parameter line both camera classes print when they are built.
#ifndef CAMERA_PARAMETER_LINE_H
#define CAMERA_PARAMETER_LINE_H

#include <locale>
#include <sstream>
#include <string>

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
inline void append_parameters(LineBuilder& line, double xi, double k1, double k2, double p1,
                              double p2, double gamma1, double gamma2, double u0, double v0) {
  line << "xi = " << xi << ", k1 = " << k1 << ", k2 = " << k2 << ", p1 = " << p1
       << ", p2 = " << p2 << ", gamma1 = " << gamma1 << ", gamma2 = " << gamma2
       << ", u0 = " << u0 << ", v0 = " << v0;
}

}  // namespace unified_sphere

#endif  // CAMERA_PARAMETER_LINE_H
