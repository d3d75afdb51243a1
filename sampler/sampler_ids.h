// Function IDs of module sampler: what a caller passes first to select a
// function. The module's table has row k at ID k (checked when it is built).
#ifndef SAMPLER_SAMPLER_IDS_H
#define SAMPLER_SAMPLER_IDS_H

namespace sampler_ids {

enum Id : int {
  get_some_global_var = 0,
  set_some_global_var = 1,
  flip_case = 2,
  get_str = 3,
  print_cmat = 4,
  print_mat = 5,
  print_num = 6,
  print_str = 7,
  print_vec = 8,
  real_strcmp = 9,
  abc_delete = 10,
  abc_get_ghi = 11,
  abc_set_ghi = 12,
  abc_get_jkl = 13,
  abc_set_jkl = 14,
  abc_jkl_plus = 15,
  abc_new = 16,
};
constexpr int count = 17;

}  // namespace sampler_ids

#endif
