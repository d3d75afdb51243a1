#include "sampler_library.h"

#include <cctype>
#include <cstring>
#include <iostream>

float some_global_var = 0;
float abc::ghi = 0;
const char* const messages[2] = {"Hello world", "Guten Tag, Welt"};

void print_str(const char* str) { std::cout << str << '\n'; }

const char* get_str(unsigned idx) { return idx < 2 ? messages[idx] : "Illegal index"; }

char flip_case(char c) {
  const int u = static_cast<unsigned char>(c);  // the classifiers take unsigned char values
  if (std::isupper(u)) return static_cast<char>(std::tolower(u));
  if (std::islower(u)) return static_cast<char>(std::toupper(u));
  return c;
}

int real_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }

float print_num(float num) {
  std::cout << static_cast<double>(num) << '\n';
  return num;
}

void print_vec(const float* v, unsigned n, float* out) {
  for (unsigned i = 0; i < n; ++i) {
    std::cout << i << ' ' << static_cast<double>(v[i]) << '\n';
    out[i] = v[i];
  }
}

// Column by column, the row index running fastest.
void print_mat(const float* mat, unsigned m, unsigned n, float* out) {
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < m; ++i) {
      const unsigned k = i + j * m;
      std::cout << '(' << i << ',' << j << "): " << static_cast<double>(mat[k]) << '\n';
      out[k] = mat[k];
    }
}

void print_cmat(const char* mat, unsigned m, unsigned n, char* out) {
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < m; ++i) {
      const unsigned k = i + j * m;
      std::cout << '(' << i << ',' << j << "): " << mat[k] << '\n';
      out[k] = mat[k];
    }
}
