// The demonstration library: a module variable, free functions on strings,
// numbers, vectors and matrices, and a small class. Needs nothing of MATLAB.
#ifndef SAMPLER_LIBRARY_H
#define SAMPLER_LIBRARY_H

extern float some_global_var;
extern const char* const messages[2];

void print_str(const char* str);
const char* get_str(unsigned idx);
char flip_case(char c);
int real_strcmp(const char* a, const char* b);
float print_num(float num);
// The printers write one line per element and copy their argument to `out`.
void print_vec(const float* v, unsigned n, float* out);
void print_mat(const float* mat, unsigned m, unsigned n, float* out);
void print_cmat(const char* mat, unsigned m, unsigned n, char* out);

class abc {
 public:
  static float ghi;
  float jkl = 0;
  float jkl_plus(float x) const { return jkl + x; }
};

#endif
