/*
 * Packs a contingency's search into a byte string and rebuilds it from one. EncodeSearch passes a
 * Writer down through the Put functions, and DecodeSearch passes a Reader through the matching Get
 * functions. The bytes carry no field names or tags, so each pair must handle the same fields in
 * the same order and a change to one needs the same change in the other. Malformed input ends in a
 * std::runtime_error, whether it is cut short, holds an out-of-range value or has bytes left over.
 */
#include "frontend/search_bytes.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kirvo {
namespace {

// Appends values to one growing string. Integers and doubles take 8 bytes, flags take 1, and a
// text is its length followed by its bytes, so an empty text still takes 8.
class Writer {
 public:
  void Int(std::int64_t value) {
    unsigned char b[8];
    const std::uint64_t u = static_cast<std::uint64_t>(value);
    // Lowest byte first whatever the machine's own order: 258 is written as 2, 1 and six zeros.
    // Shifting the unsigned copy gives negative values their two's complement bytes.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    out_.append(reinterpret_cast<const char*>(b), 8);
  }
  void Bool(bool value) { out_.push_back(value ? '\1' : '\0'); }
  void Double(double value) {
    std::uint64_t bits;
    // Copying the bits rather than printing digits brings back the same double, infinities and
    // NaNs included.
    std::memcpy(&bits, &value, sizeof bits);
    Int(static_cast<std::int64_t>(bits));
  }
  void OptionalDouble(const std::optional<double>& value) {
    Bool(value.has_value());
    if (value) Double(*value);
  }
  void Text(const std::string& text) {
    Int(static_cast<std::int64_t>(text.size()));
    out_ += text;
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Walks a view of the bytes with a position that only moves forward. It does not own them, so they
// must outlive the reader; texts are returned as copies.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  std::int64_t Int() {
    const unsigned char* b = Take(8);
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return static_cast<std::int64_t>(u);
  }
  bool Bool() {
    const unsigned char b = *Take(1);
    // Only the two bytes that Writer::Bool produces are accepted, so a reader that has lost its
    // place is often caught here.
    if (b > 1) throw std::runtime_error("valor logico " + std::to_string(b) + " en una busqueda");
    return b == 1;
  }
  double Double() {
    const std::uint64_t bits = static_cast<std::uint64_t>(Int());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::optional<double> OptionalDouble() {
    if (!Bool()) return std::nullopt;
    return Double();
  }
  // A count of things of at least `each` bytes that the rest can hold.
  std::size_t Count(std::size_t each) {
    const std::int64_t n = Int();
    // Dividing the remaining bytes avoids the overflow that multiplying n by each could cause.
    // Callers size their containers from this count, so a damaged length is refused before memory
    // is requested for it.
    if (n < 0 || static_cast<std::uint64_t>(n) > (in_.size() - at_) / each) {
      throw std::runtime_error("longitud " + std::to_string(n) + " fuera de los datos de una busqueda");
    }
    return static_cast<std::size_t>(n);
  }
  std::string Text() {
    const std::size_t n = Count(1);
    return std::string(reinterpret_cast<const char*>(Take(n)), n);
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  const unsigned char* Take(std::size_t n) {
    // Compares with what is left instead of adding n to the position, which could overflow. Every
    // read passes through here.
    if (in_.size() - at_ < n) throw std::runtime_error("datos de una busqueda incompletos");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in_.data()) + at_;
    at_ += n;
    return p;
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

void PutTrial(Writer& w, const ClearingTrial& t) {
  w.Int(t.duration.steps);
  w.Double(t.duration.duration);
  w.Int(t.duration.shift);
  w.Double(t.duration.clearing_time);
  w.Bool(t.stable);
  w.Double(t.largest_separation);
  w.Double(t.time_of_largest);
  w.Text(t.leading_machine);
  w.Text(t.lagging_machine);
  w.Bool(t.non_finite);
  w.Text(t.non_finite_machine);
  w.Double(t.non_finite_time);
}

ClearingTrial GetTrial(Reader& r) {
  ClearingTrial t;
  const std::int64_t steps = r.Int();
  // Steps travel as 64 bits but are held in 32, so a value that would not fit is refused rather
  // than narrowed.
  if (steps < INT32_MIN || steps > INT32_MAX) {
    throw std::runtime_error("pasos " + std::to_string(steps) + " en una busqueda");
  }
  t.duration.steps = static_cast<std::int32_t>(steps);
  t.duration.duration = r.Double();
  t.duration.shift = r.Int();
  t.duration.clearing_time = r.Double();
  t.stable = r.Bool();
  t.largest_separation = r.Double();
  t.time_of_largest = r.Double();
  t.leading_machine = r.Text();
  t.lagging_machine = r.Text();
  t.non_finite = r.Bool();
  t.non_finite_machine = r.Text();
  t.non_finite_time = r.Double();
  return t;
}

void PutOptionalTrial(Writer& w, const std::optional<ClearingTrial>& t) {
  w.Bool(t.has_value());
  if (t) PutTrial(w, *t);
}

std::optional<ClearingTrial> GetOptionalTrial(Reader& r) {
  if (!r.Bool()) return std::nullopt;
  return GetTrial(r);
}

// The smallest encoded trial: four counts and doubles, two flags, three
// empty strings, three doubles.
constexpr std::size_t kLeastTrialBytes = 8 * 4 + 2 + 8 * 3 + 8 * 3;

// Optional parts are preceded by a flag and lists by their count, which is how GetResult knows
// what follows.
void PutResult(Writer& w, const ClearingSearchResult& s) {
  w.Text(s.fault_bus);
  w.Double(s.fault_time);
  w.Double(s.step);
  w.Double(s.tolerance);
  w.Double(s.resolution);
  w.Double(s.threshold_degrees);
  w.Double(s.range_low);
  w.Double(s.range_high);
  w.Bool(s.narrowed);
  w.Text(s.narrowing);
  w.Bool(s.scanned);
  // The verdict is stored as its enumerator's number, so reordering ClearingVerdict would change
  // the meaning of bytes already written.
  w.Int(static_cast<std::int64_t>(s.verdict));
  PutOptionalTrial(w, s.stable);
  PutOptionalTrial(w, s.unstable);
  w.Bool(s.monotone.has_value());
  if (s.monotone) w.Bool(*s.monotone);
  w.Int(static_cast<std::int64_t>(s.stable_intervals.size()));
  for (const StableInterval& i : s.stable_intervals) {
    w.Double(i.first);
    w.Double(i.last);
  }
  w.Int(static_cast<std::int64_t>(s.trials.size()));
  for (const ClearingTrial& t : s.trials) PutTrial(w, t);
}

ClearingSearchResult GetResult(Reader& r) {
  ClearingSearchResult s;
  s.fault_bus = r.Text();
  s.fault_time = r.Double();
  s.step = r.Double();
  s.tolerance = r.Double();
  s.resolution = r.Double();
  s.threshold_degrees = r.Double();
  s.range_low = r.Double();
  s.range_high = r.Double();
  s.narrowed = r.Bool();
  s.narrowing = r.Text();
  s.scanned = r.Bool();
  const std::int64_t verdict = r.Int();
  // kStableThroughout is the upper limit, so an enumerator placed after it would be refused until
  // this test is changed.
  if (verdict < 0 || verdict > static_cast<std::int64_t>(ClearingVerdict::kStableThroughout)) {
    throw std::runtime_error("veredicto " + std::to_string(verdict) + " en una busqueda");
  }
  s.verdict = static_cast<ClearingVerdict>(verdict);
  s.stable = GetOptionalTrial(r);
  s.unstable = GetOptionalTrial(r);
  // The first flag says whether monotony is known and the second gives its value: unknown is the
  // single byte 0, known and false is 1 then 0.
  if (r.Bool()) s.monotone = r.Bool();
  // An interval is two doubles, hence 16 bytes.
  s.stable_intervals.resize(r.Count(16));
  for (StableInterval& i : s.stable_intervals) {
    i.first = r.Double();
    i.last = r.Double();
  }
  // The least size is 82 bytes, so 200 remaining bytes allow a count of at most 2. It must be
  // lowered if a trial ever encodes to less, or valid data would be refused.
  s.trials.resize(r.Count(kLeastTrialBytes));
  for (ClearingTrial& t : s.trials) t = GetTrial(r);
  return s;
}

void PutEnergy(Writer& w, const EnergyEstimate& e) {
  w.OptionalDouble(e.clearing_time);
  w.Text(e.missing);
  w.Bool(e.equilibrium_converged);
  w.Int(e.newton_iterations);
  w.Double(e.newton_mismatch);
  w.Int(static_cast<std::int64_t>(e.equilibrium.size()));
  for (Eigen::Index i = 0; i < e.equilibrium.size(); ++i) w.Double(e.equilibrium[i]);
  w.OptionalDouble(e.critical_energy);
  w.OptionalDouble(e.exit_time);
  w.Double(e.energy_at_fault);
}

EnergyEstimate GetEnergy(Reader& r) {
  EnergyEstimate e;
  e.clearing_time = r.OptionalDouble();
  e.missing = r.Text();
  e.equilibrium_converged = r.Bool();
  const std::int64_t iterations = r.Int();
  if (iterations < INT32_MIN || iterations > INT32_MAX) {
    throw std::runtime_error("iteraciones " + std::to_string(iterations) + " en una busqueda");
  }
  e.newton_iterations = static_cast<int>(iterations);
  e.newton_mismatch = r.Double();
  // The vector must have its size before the loop, which assigns by index and does not append.
  e.equilibrium.resize(static_cast<Eigen::Index>(r.Count(8)));
  for (Eigen::Index i = 0; i < e.equilibrium.size(); ++i) e.equilibrium[i] = r.Double();
  e.critical_energy = r.OptionalDouble();
  e.exit_time = r.OptionalDouble();
  e.energy_at_fault = r.Double();
  return e;
}

}  // namespace

// The error text is written even when empty, so it closes each encoding and DecodeSearch can read
// it without a flag.
std::string EncodeSearch(const ContingencySearch& search) {
  Writer w;
  w.Bool(search.result.has_value());
  if (search.result) PutResult(w, *search.result);
  w.Bool(search.energy.has_value());
  if (search.energy) PutEnergy(w, *search.energy);
  w.Text(search.error);
  return w.Take();
}

ContingencySearch DecodeSearch(std::string_view bytes) {
  Reader r(bytes);
  ContingencySearch search;
  if (r.Bool()) search.result = GetResult(r);
  if (r.Bool()) search.energy = GetEnergy(r);
  search.error = r.Text();
  // Leftover bytes mean that the data and the field order disagree, even though each single read
  // succeeded.
  if (!r.AtEnd()) throw std::runtime_error("datos de sobra tras una busqueda");
  return search;
}

}  // namespace kirvo
