// The direct C++ side of the benchmark: each point operation of CataCamera
// and OmniLines over the inputs bench.m wrote, once as the straightforward
// per-point loop over the class and once as the class's block call.
//
//   bench_classes CALIBRATION_FILE DATA_DIR REPETITIONS
//
// DATA_DIR holds the inputs as raw native doubles, one file per input set
// (pixels.bin: u then v; points.bin: x, y, z; mirrored.bin: the same for
// OmniLines; pairs.bin: x1 y1 z1 x2 y2 z2; plane.bin: mx_u, my_u), each
// array N long. For every operation the program writes OPERATION.out (the
// loop's outputs, one array after the other) and a line
//   OPERATION LOOP_NS BLOCK_NS
// to times.txt: the medians over the repetitions, in ns per element, the
// two forms alternating. The block call must give the loop's bits; any
// difference ends the program with status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/command_window.h"
#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"

// The file constructor's warnings have no command window to go to here.
void command_window_print(const char* text) { std::fputs(text, stderr); }

namespace {

using Arrays = std::vector<std::vector<double>>;

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "bench_classes: %s\n", message.c_str());
  std::exit(1);
}

// `count` arrays of equal length from one file of doubles.
Arrays read_arrays(const std::string& path, std::size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) die("cannot open " + path);
  std::vector<double> all;
  double chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, sizeof(double), 4096, file)) > 0)
    all.insert(all.end(), chunk, chunk + got);
  std::fclose(file);
  if (all.empty() || all.size() % count != 0) die(path + " does not hold " + std::to_string(count) + " arrays");
  const std::size_t n = all.size() / count;
  Arrays arrays(count);
  for (std::size_t k = 0; k < count; ++k) arrays[k].assign(all.begin() + k * n, all.begin() + (k + 1) * n);
  return arrays;
}

void write_arrays(const std::string& path, const Arrays& arrays) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) die("cannot write " + path);
  for (const auto& a : arrays)
    if (std::fwrite(a.data(), sizeof(double), a.size(), file) != a.size()) die("cannot write " + path);
  std::fclose(file);
}

// The nine model parameters of a calibration file (k5 and alpha_c skipped).
std::vector<double> parameters_of_file(const std::string& path) {
  const Arrays v = read_arrays(path, 1);
  if (v[0].size() < 15) die(path + " is no calibration file");
  const std::vector<double>& c = v[0];
  return {c[0], c[1], c[2], c[3], c[4], c[6], c[7], c[8], c[9]};
}

// One operation: its inputs and outputs as plain pointers, the per-point
// loop and the block call over them.
struct Operation {
  const char* name;
  const char* inputs;  // the input set's file
  std::size_t input_count;
  std::size_t output_count;
  std::function<void(std::size_t, const double* const*, double* const*)> loop;
  std::function<void(std::size_t, const double* const*, double* const*)> block;
};

std::vector<Operation> operations(const CataCamera& c, const OmniLines& o) {
  using In = const double* const*;
  using Out = double* const*;
  return {
      {"dioptre.lift_sphere", "pixels.bin", 2, 3,
       [&c](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i) c.lift_sphere(a[0][i], a[1][i], &r[0][i], &r[1][i], &r[2][i]);
       },
       [&c](std::size_t n, In a, Out r) { c.lift_sphere_block(n, a[0], a[1], r[0], r[1], r[2]); }},
      {"dioptre.lift_projective", "pixels.bin", 2, 3,
       [&c](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i)
           c.lift_projective(a[0][i], a[1][i], &r[0][i], &r[1][i], &r[2][i]);
       },
       [&c](std::size_t n, In a, Out r) { c.lift_projective_block(n, a[0], a[1], r[0], r[1], r[2]); }},
      {"dioptre.space2plane", "points.bin", 3, 8,
       [&c](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i)
           c.space2plane(a[0][i], a[1][i], a[2][i], &r[0][i], &r[1][i], &r[2][i], &r[3][i], &r[4][i],
                         &r[5][i], &r[6][i], &r[7][i]);
       },
       [&c](std::size_t n, In a, Out r) {
         c.space2plane_block(n, a[0], a[1], a[2], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
       }},
      {"dioptre.undist2plane", "plane.bin", 2, 2,
       [&c](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i) c.undist2plane(a[0][i], a[1][i], &r[0][i], &r[1][i]);
       },
       [&c](std::size_t n, In a, Out r) { c.undist2plane_block(n, a[0], a[1], r[0], r[1]); }},
      {"dioptre.reprojectionDist", "pairs.bin", 6, 1,
       [&c](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i)
           c.reprojectionDist(a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i], &r[0][i]);
       },
       [&c](std::size_t n, In a, Out r) {
         c.reprojectionDist_block(n, a[0], a[1], a[2], a[3], a[4], a[5], r[0]);
       }},
      {"meridian.lift_sphere", "pixels.bin", 2, 3,
       [&o](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i) o.lift_sphere(a[0][i], a[1][i], &r[0][i], &r[1][i], &r[2][i]);
       },
       [&o](std::size_t n, In a, Out r) { o.lift_sphere_block(n, a[0], a[1], r[0], r[1], r[2]); }},
      {"meridian.space2plane", "mirrored.bin", 3, 2,
       [&o](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i) o.space2plane(a[0][i], a[1][i], a[2][i], &r[0][i], &r[1][i]);
       },
       [&o](std::size_t n, In a, Out r) { o.space2plane_block(n, a[0], a[1], a[2], r[0], r[1]); }},
      {"meridian.undist2plane", "plane.bin", 2, 2,
       [&o](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i) o.undist2plane(a[0][i], a[1][i], &r[0][i], &r[1][i]);
       },
       [&o](std::size_t n, In a, Out r) { o.undist2plane_block(n, a[0], a[1], r[0], r[1]); }},
      {"meridian.reprojectionDist", "mirrored_pairs.bin", 6, 1,
       [&o](std::size_t n, In a, Out r) {
         for (std::size_t i = 0; i < n; ++i)
           o.reprojectionDist(a[0][i], a[1][i], a[2][i], a[3][i], a[4][i], a[5][i], &r[0][i]);
       },
       [&o](std::size_t n, In a, Out r) {
         o.reprojectionDist_block(n, a[0], a[1], a[2], a[3], a[4], a[5], r[0]);
       }},
  };
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<const double*> pointers(const Arrays& a) {
  std::vector<const double*> p;
  for (const auto& x : a) p.push_back(x.data());
  return p;
}
std::vector<double*> pointers(Arrays& a) {
  std::vector<double*> p;
  for (auto& x : a) p.push_back(x.data());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) die("usage: bench_classes CALIBRATION_FILE DATA_DIR REPETITIONS");
  const std::string calibration = argv[1], dir = std::string(argv[2]) + "/";
  const int repetitions = std::max(1, std::atoi(argv[3]));

  const std::vector<double> p = parameters_of_file(calibration);
  const CataCamera cata(calibration.c_str());
  const OmniLines omni(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);

  std::FILE* times = std::fopen((dir + "times.txt").c_str(), "w");
  if (!times) die("cannot write " + dir + "times.txt");
  for (const Operation& op : operations(cata, omni)) {
    const Arrays in = read_arrays(dir + op.inputs, op.input_count);
    const std::size_t n = in[0].size();
    Arrays loop_out(op.output_count, std::vector<double>(n)), block_out = loop_out;
    const auto a = pointers(in);
    const auto lr = pointers(loop_out), br = pointers(block_out);

    // Once each untimed, so that every output page is in place.
    op.loop(n, a.data(), lr.data());
    op.block(n, a.data(), br.data());
    std::vector<double> loop_s, block_s;
    for (int r = 0; r < repetitions; ++r) {
      loop_s.push_back(seconds([&] { op.loop(n, a.data(), lr.data()); }));
      block_s.push_back(seconds([&] { op.block(n, a.data(), br.data()); }));
    }
    for (std::size_t k = 0; k < op.output_count; ++k)
      if (std::memcmp(loop_out[k].data(), block_out[k].data(), n * sizeof(double)) != 0)
        die(std::string(op.name) + ": the block call differs from the per-point loop in output " +
            std::to_string(k + 1));

    write_arrays(dir + op.name + ".out", loop_out);
    std::fprintf(times, "%s %.6g %.6g\n", op.name, median(loop_s) * 1e9 / n, median(block_s) * 1e9 / n);
  }
  std::fclose(times);
  return 0;
}
