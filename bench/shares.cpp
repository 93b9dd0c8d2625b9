/*
 * Picks a sample's value by partial selection, rounding the rank down: ten values at 0.5 give
 * index 4.
 */
#include "bench/shares.hpp"

#include <algorithm>
#include <cstddef>

namespace bench {

double at_share(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace bench
