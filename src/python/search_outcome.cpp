/*
 * Flattens a search outcome into nested tuples and rebuilds it. Each writer has a reader that
 * takes the fields by position, so the two must change together, along with the size the reader
 * checks and the layout version. OutcomeState and OutcomeFromState are the outer pair and hand the
 * search result and the energy estimate to their own pairs; an absent part travels as None.
 */
#include "python/search_outcome.h"

#include <pybind11/stl.h>

#include <stdexcept>
#include <vector>

namespace kirvo::python {
namespace py = pybind11;

namespace {

// The version of the layout below; a state of another one is refused.
constexpr int kStateVersion = 1;

// An empty optional becomes None, and MaybeFrom turns None back into an empty one, so a value of 0
// or false stays distinct from no value.
template <typename T>
py::object Maybe(const std::optional<T>& value) {
  return value ? py::cast(*value) : py::none();
}

template <typename T>
std::optional<T> MaybeFrom(py::handle value) {
  if (value.is_none()) return std::nullopt;
  return value.cast<T>();
}

// Machine names go as bytes, so a name that is not valid UTF-8 still makes the trip; the cast to
// std::string in TrialFrom accepts bytes.
py::tuple TrialState(const ClearingTrial& t) {
  return py::make_tuple(t.duration.steps, t.duration.duration, t.duration.shift,
                        t.duration.clearing_time, t.stable, t.largest_separation,
                        t.time_of_largest, py::bytes(t.leading_machine),
                        py::bytes(t.lagging_machine), t.non_finite,
                        py::bytes(t.non_finite_machine), t.non_finite_time);
}

// The borrow does not check that the state is a tuple, and the size is checked before any element
// is read. The indices follow the order in TrialState, the four duration fields first.
ClearingTrial TrialFrom(py::handle state) {
  const py::tuple s = py::reinterpret_borrow<py::tuple>(state);
  if (s.size() != 12) throw std::invalid_argument("estado de un ensayo mal formado");
  ClearingTrial t;
  t.duration.steps = s[0].cast<std::int32_t>();
  t.duration.duration = s[1].cast<double>();
  t.duration.shift = s[2].cast<std::int64_t>();
  t.duration.clearing_time = s[3].cast<double>();
  t.stable = s[4].cast<bool>();
  t.largest_separation = s[5].cast<double>();
  t.time_of_largest = s[6].cast<double>();
  t.leading_machine = s[7].cast<std::string>();
  t.lagging_machine = s[8].cast<std::string>();
  t.non_finite = s[9].cast<bool>();
  t.non_finite_machine = s[10].cast<std::string>();
  t.non_finite_time = s[11].cast<double>();
  return t;
}

py::object MaybeTrial(const std::optional<ClearingTrial>& t) {
  return t ? py::object(TrialState(*t)) : py::none();
}

std::optional<ClearingTrial> MaybeTrialFrom(py::handle state) {
  if (state.is_none()) return std::nullopt;
  return TrialFrom(state);
}

py::tuple ResultState(const ClearingSearchResult& r) {
  py::list intervals, trials;
  for (const StableInterval& i : r.stable_intervals) intervals.append(py::make_tuple(i.first, i.last));
  for (const ClearingTrial& t : r.trials) trials.append(TrialState(t));
  // The verdict travels as its integer value, so renumbering the enumerators changes the meaning
  // of states already pickled. Stable intervals go as (first, last) pairs, and the trials keep
  // their order.
  return py::make_tuple(py::bytes(r.fault_bus), r.fault_time, r.step, r.tolerance, r.resolution,
                        r.threshold_degrees, r.range_low, r.range_high, r.narrowed,
                        py::bytes(r.narrowing), r.scanned, static_cast<int>(r.verdict),
                        MaybeTrial(r.stable), MaybeTrial(r.unstable), Maybe(r.monotone),
                        py::tuple(intervals), py::tuple(trials));
}

// Mirrors ResultState field by field, 17 in all; a tuple of any other size is refused before it is
// read.
ClearingSearchResult ResultFrom(py::handle state) {
  const py::tuple s = py::reinterpret_borrow<py::tuple>(state);
  if (s.size() != 17) throw std::invalid_argument("estado de una busqueda mal formado");
  ClearingSearchResult r;
  r.fault_bus = s[0].cast<std::string>();
  r.fault_time = s[1].cast<double>();
  r.step = s[2].cast<double>();
  r.tolerance = s[3].cast<double>();
  r.resolution = s[4].cast<double>();
  r.threshold_degrees = s[5].cast<double>();
  r.range_low = s[6].cast<double>();
  r.range_high = s[7].cast<double>();
  r.narrowed = s[8].cast<bool>();
  r.narrowing = s[9].cast<std::string>();
  r.scanned = s[10].cast<bool>();
  const int verdict = s[11].cast<int>();
  // Checked before the cast, so that no integer outside 0 to 2 becomes a ClearingVerdict. A
  // further enumerator would need this limit raised.
  if (verdict < 0 || verdict > 2) throw std::invalid_argument("veredicto desconocido");
  r.verdict = static_cast<ClearingVerdict>(verdict);
  r.stable = MaybeTrialFrom(s[12]);
  r.unstable = MaybeTrialFrom(s[13]);
  r.monotone = MaybeFrom<bool>(s[14]);
  for (py::handle i : s[15]) {
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(i);
    r.stable_intervals.push_back({pair[0].cast<double>(), pair[1].cast<double>()});
  }
  for (py::handle t : s[16]) r.trials.push_back(TrialFrom(t));
  return r;
}

py::tuple EnergyState(const EnergyEstimate& e) {
  // The Eigen vector is copied into a std::vector, which pybind11 casts to a plain list of floats,
  // so the state pickles without NumPy.
  std::vector<double> equilibrium(e.equilibrium.data(), e.equilibrium.data() + e.equilibrium.size());
  return py::make_tuple(Maybe(e.clearing_time), py::bytes(e.missing), e.equilibrium_converged,
                        e.newton_iterations, e.newton_mismatch, py::cast(equilibrium),
                        Maybe(e.critical_energy), Maybe(e.exit_time), e.energy_at_fault);
}

EnergyEstimate EnergyFrom(py::handle state) {
  const py::tuple s = py::reinterpret_borrow<py::tuple>(state);
  if (s.size() != 9) throw std::invalid_argument("estado de una estimacion mal formado");
  EnergyEstimate e;
  e.clearing_time = MaybeFrom<double>(s[0]);
  e.missing = s[1].cast<std::string>();
  e.equilibrium_converged = s[2].cast<bool>();
  e.newton_iterations = s[3].cast<int>();
  e.newton_mismatch = s[4].cast<double>();
  const std::vector<double> equilibrium = s[5].cast<std::vector<double>>();
  // The Map is a mere view of the local vector; assigning it to e.equilibrium copies the numbers
  // before that vector is destroyed.
  e.equilibrium = Eigen::Map<const Eigen::VectorXd>(equilibrium.data(),
                                                    static_cast<Eigen::Index>(equilibrium.size()));
  e.critical_energy = MaybeFrom<double>(s[6]);
  e.exit_time = MaybeFrom<double>(s[7]);
  e.energy_at_fault = s[8].cast<double>();
  return e;
}

}  // namespace

py::tuple OutcomeState(const SearchOutcome& o) {
  // The version comes first, where the reader looks before it interprets the rest. The result and
  // the energy estimate are independent: either may be None while the other is present.
  return py::make_tuple(kStateVersion, o.result ? py::object(ResultState(*o.result)) : py::none(),
                        o.energy ? py::object(EnergyState(*o.energy)) : py::none(),
                        py::bytes(o.error));
}

SearchOutcome OutcomeFromState(const py::tuple& state) {
  // The size test comes first and short-circuits, so an empty tuple is refused without reading
  // state[0].
  if (state.size() != 4 || state[0].cast<int>() != kStateVersion) {
    throw std::invalid_argument("estado de un resultado de cribado de otra version");
  }
  SearchOutcome o;
  if (!state[1].is_none()) o.result = ResultFrom(state[1]);
  if (!state[2].is_none()) o.energy = EnergyFrom(state[2]);
  o.error = state[3].cast<std::string>();
  return o;
}

}  // namespace kirvo::python
