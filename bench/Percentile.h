// The p-th fraction (0 to 1) of a set of figures, interpolated between the two nearest: the
// medians and spreads that the comparisons report.
#pragma once
#include <algorithm>
#include <vector>

namespace bench {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = p * double(v.size() - 1);
  const size_t lo = size_t(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

}  // namespace bench
