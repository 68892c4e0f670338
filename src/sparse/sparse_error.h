// The one error of the sparse engine: what went wrong, in words that name
// the buses, branches or generators concerned by their case numbers, and a
// kind for the front end that maps it to an exit status.
//
//   kInvalidNetwork   the case cannot be studied as it stands (a part with
//                     load and no generator, a bus that does not exist)
//   kInvalidStudy     the study's own data do not fit the case (an event
//                     at a bus that is not energized, a machine table row
//                     that names no generator)
//   kSingularNetwork  a network state whose matrix has no inverse
//   kNotConverged     the load flow did not reach its tolerance
#ifndef KIRVO_SPARSE_SPARSE_ERROR_H_
#define KIRVO_SPARSE_SPARSE_ERROR_H_

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kirvo {

// A value as the messages show it: "5", "0.25", "1e-07".
inline std::string SparseNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

enum class SparseErrorKind { kInvalidNetwork, kInvalidStudy, kSingularNetwork, kNotConverged };

class SparseError : public std::runtime_error {
 public:
  SparseError(SparseErrorKind kind, const std::string& what)
      : std::runtime_error(what), kind_(kind) {}
  SparseErrorKind kind() const { return kind_; }

 private:
  SparseErrorKind kind_;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_SPARSE_ERROR_H_
