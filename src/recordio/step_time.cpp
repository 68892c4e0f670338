#include "recordio/step_time.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace kirvo {

namespace {

// value = digits x 10^exponent, from the shortest form that reads back to
// value; false when it does not fit.
bool DecimalOf(double value, std::int64_t& digits, int& exponent) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                          std::chars_format::scientific);
  if (error != std::errc()) return false;
  const std::string written(text, end);
  const std::size_t e = written.find('e');
  std::string mantissa = written.substr(0, e);
  exponent = std::atoi(written.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    exponent -= static_cast<int>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  if (mantissa.size() > 17) return false;
  digits = std::strtoll(mantissa.c_str(), nullptr, 10);
  return true;
}

std::size_t ShortestLength(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? static_cast<std::size_t>(end - text) : sizeof text;
}

// a x 10^shift, false on overflow.
bool Scaled(std::int64_t a, int shift, std::int64_t& out) {
  for (; shift > 0; --shift) {
    if (a > std::numeric_limits<std::int64_t>::max() / 10 ||
        a < std::numeric_limits<std::int64_t>::min() / 10) {
      return false;
    }
    a *= 10;
  }
  out = a;
  return true;
}

StepDecimals DecimalStepsOf(double start, double step) {
  StepDecimals d;
  if (!std::isfinite(start) || !std::isfinite(step)) return d;
  std::int64_t start_digits = 0, step_digits = 0;
  int start_exponent = 0, step_exponent = 0;
  if (!DecimalOf(start, start_digits, start_exponent) ||
      !DecimalOf(step, step_digits, step_exponent)) {
    return d;
  }
  if (start_digits == 0) start_exponent = step_exponent;
  d.unit = std::min(start_exponent, step_exponent);
  d.ok = Scaled(start_digits, start_exponent - d.unit, d.a) &&
         Scaled(step_digits, step_exponent - d.unit, d.b);
  return d;
}

// The exact powers of ten of a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double Evaluate(const StepDecimals& d, double start, double step, long k) {
  const double plain = start + static_cast<double>(k) * step;
  if (!d.ok || !std::isfinite(plain)) return plain;
  std::int64_t count = 0;
  if (__builtin_mul_overflow(d.b, static_cast<std::int64_t>(k), &count) ||
      __builtin_add_overflow(d.a, count, &count)) {
    return plain;
  }
  // A count of at most 15 digits times an exact power of ten: one rounding,
  // the nearest double to the decimal, and no neighbour prints shorter.
  if (count > -1'000'000'000'000'000 && count < 1'000'000'000'000'000 && d.unit >= -22 &&
      d.unit <= 22) {
    const double whole = static_cast<double>(count);
    return d.unit < 0 ? whole / kPowersOfTen[-d.unit] : whole * kPowersOfTen[d.unit];
  }
  const std::string decimal = std::to_string(count) + "e" + std::to_string(d.unit);
  const double counted = std::strtod(decimal.c_str(), nullptr);
  // A step with no short decimal (1/120 s) is counted from its 16 or 17
  // digits, whose own rounding can leave the time an ulp off the figure the
  // doubles' product reaches (3 x 1/120 is 0.025 exactly there): the
  // shorter of the two, which both stand for the same instant, is written.
  return ShortestLength(plain) < ShortestLength(counted) ? plain : counted;
}

}  // namespace

double StepTime(double start, double step, long k) {
  return Evaluate(DecimalStepsOf(start, step), start, step, k);
}

void SampleClock::AddPeriod(double start, double step, long steps) {
  Period p{.origin = start, .step = step, .first = 1, .decimals = {}};
  if (!periods_.empty()) {
    // Where the period before ended, unless that is its written start but
    // for the rounding of the sums.
    p.origin = std::abs(end_ - start) <= 1e-9 * std::abs(step) ? start : end_;
    p.first = 0;
  }
  p.decimals = DecimalStepsOf(p.origin, p.step);  // once, not at every sample
  periods_.push_back(p);
  end_ = steps > 0 ? Time(periods_.size() - 1, steps) : p.origin - (p.first == 1 ? step : 0.0);
}

double SampleClock::Time(std::size_t period, long step) const {
  const Period& p = periods_[period];
  return Evaluate(p.decimals, p.origin, p.step, step - p.first);
}

}  // namespace kirvo
