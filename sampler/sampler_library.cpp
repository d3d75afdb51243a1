#include "sampler_library.h"

#include <cctype>
#include <cstring>
#include <ios>
#include <iostream>
#include <locale>

float some_global_var = 0;
float abc::ghi = 0;
const char* const messages[2] = {"Hello world", "Guten Tag, Welt"};

namespace {

// While alive, std::cout writes in a stream's default state: values in general
// notation with six significant digits, indices as decimal numbers, the
// classic locale, whatever the host process has set. The host's state comes
// back afterwards. Lines end with '\n' alone: the printers never flush.
class DefaultFormat {
 public:
  DefaultFormat()
      : flags_(std::cout.flags(std::ios_base::dec | std::ios_base::skipws)),
        precision_(std::cout.precision(6)),
        width_(std::cout.width(0)),
        fill_(std::cout.fill(' ')),
        locale_(std::cout.imbue(std::locale::classic())) {}
  ~DefaultFormat() {
    std::cout.imbue(locale_);
    std::cout.fill(fill_);
    std::cout.width(width_);
    std::cout.precision(precision_);
    std::cout.flags(flags_);
  }
  DefaultFormat(const DefaultFormat&) = delete;
  DefaultFormat& operator=(const DefaultFormat&) = delete;

 private:
  std::ios_base::fmtflags flags_;
  std::streamsize precision_;
  std::streamsize width_;
  char fill_;
  std::locale locale_;
};

}  // namespace

void print_str(const char* str) {
  DefaultFormat format;
  std::cout << str << '\n';
}

const char* get_str(unsigned idx) { return idx < 2 ? messages[idx] : "Illegal index"; }

char flip_case(char c) {
  const int u = static_cast<unsigned char>(c);  // the classifiers take unsigned char values
  if (std::isupper(u)) return static_cast<char>(std::tolower(u));
  if (std::islower(u)) return static_cast<char>(std::toupper(u));
  return c;
}

int real_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }

float print_num(float num) {
  DefaultFormat format;
  std::cout << static_cast<double>(num) << '\n';
  return num;
}

void print_vec(const float* v, unsigned n, float* out) {
  DefaultFormat format;
  for (unsigned i = 0; i < n; ++i) {
    std::cout << i << ' ' << static_cast<double>(v[i]) << '\n';
    out[i] = v[i];
  }
}

// Column by column, the row index running fastest.
void print_mat(const float* mat, unsigned m, unsigned n, float* out) {
  DefaultFormat format;
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < m; ++i) {
      const unsigned k = i + j * m;
      std::cout << '(' << i << ',' << j << "): " << static_cast<double>(mat[k]) << '\n';
      out[k] = mat[k];
    }
}

void print_cmat(const char* mat, unsigned m, unsigned n, char* out) {
  DefaultFormat format;
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < m; ++i) {
      const unsigned k = i + j * m;
      std::cout << '(' << i << ',' << j << "): " << mat[k] << '\n';
      out[k] = mat[k];
    }
}
