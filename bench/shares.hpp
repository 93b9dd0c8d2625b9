#pragma once
// The value at a share of a sample's order: 0.5 its median, 0.1 and 0.9
// its 10th and 90th percentiles. 0 for an empty sample.

#include <vector>

namespace bench {

double at_share(std::vector<double> v, double share);

}  // namespace bench
