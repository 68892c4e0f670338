/*
 * Turns a solved case into the records of a case file. The voltages are first fixed at the
 * precision of their fields, and the powers of each bus are then worked out again from those
 * rounded voltages and the network matrix, so that the two belong together. Links and machines are
 * copied as they stand, and the event plan becomes a sequence of timed records. A value that does
 * not fit its field ends the whole conversion with an exception.
 */
#include "importer/imported_description.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "casedata/complex.h"  // kPi, the study's value of pi

namespace kirvo {
namespace {

const std::string& BusName(const ImportedCase& c, int bus) {
  return c.buses[static_cast<std::size_t>(bus)].name;
}

// The bus records: the voltages as the study will read them, and the
// powers that balance each bus at those voltages.
void DescribeBuses(const ImportedCase& c, const LoadFlowResult& flow,
                   const Eigen::MatrixXcd& network, ImportedDescription& out) {
  const std::size_t n = c.buses.size();
  std::vector<CaseBus>& buses = out.description.buses;
  buses.resize(n);
  // Holds the voltages rebuilt from the rounded magnitude and degrees, not the solved ones; all
  // the powers below follow from it.
  Eigen::VectorXcd v(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string where = c.file + ": barra " + std::to_string(c.buses[i].number);
    buses[i].name = c.buses[i].name;
    buses[i].v = WrittenValue(std::abs(flow.v[i]), 2, where + ": V");
    buses[i].th = WrittenValue(std::arg(flow.v[i]) * 180.0 / kPi, 2, where + ": TH");
    const double th = buses[i].th * kPi / 180.0;
    v(static_cast<Eigen::Index>(i)) = {buses[i].v * std::cos(th), buses[i].v * std::sin(th)};
  }
  // Needs the whole of v, since the current of a bus depends on the written voltages of its
  // neighbours; hence the two loops over the buses.
  const Eigen::VectorXcd current = network * v;
  for (std::size_t i = 0; i < n; ++i) {
    const ImportedBus& b = c.buses[i];
    const std::string where = c.file + ": barra " + std::to_string(b.number);
    const std::complex<double> vi = v(static_cast<Eigen::Index>(i));
    const double v2 = vi.real() * vi.real() + vi.imag() * vi.imag();
    // A shunt draws the conjugate of its admittance times |V|^2, hence the minus on bs: with bs =
    // 0.2 and |V| = 1.1, v2 is 1.21 and the reactive load drops by 0.242.
    std::complex<double> load(b.pd + b.gs * v2, b.qd - b.bs * v2);
    // Power entering the lines and transformers from the bus. The matrix must come without bus
    // shunts, because load already counts them.
    const std::complex<double> s_net = vi * std::conj(current(static_cast<Eigen::Index>(i)));
    std::complex<double> generation(0.0, 0.0);
    if (b.machine >= 0) {
      generation = s_net + load;
    } else {
      // The load that balances the bus at the written voltages.
      const double adjustment = std::abs(s_net + load);
      // Strictly larger, so the first bus wins a tie, and adjusted_bus stays 0 when nothing had to
      // be adjusted.
      if (adjustment > out.load_adjustment) {
        out.load_adjustment = adjustment;
        out.adjusted_bus = b.number;
      }
      load = -s_net;
    }
    buses[i].pg = WrittenValue(generation.real(), 2, where + ": PG");
    buses[i].qg = WrittenValue(generation.imag(), 2, where + ": QG");
    buses[i].pl = WrittenValue(load.real(), 2, where + ": PL");
    buses[i].ql = WrittenValue(load.imag(), 2, where + ": QL");
  }
}

// Lines, transformers and machines, with the values the case already
// holds as written.
void DescribeLinksAndMachines(const ImportedCase& c, CaseDescription& d) {
  for (const ImportedLink& l : c.links) {
    if (l.transformer) {
      d.transformers.push_back({.from = BusName(c, l.f), .to = BusName(c, l.t), .r = l.r,
                                .x = l.x, .n1 = l.g_or_n1, .n2 = l.b_or_n2, .phi = l.phi});
    } else {
      d.lines.push_back({.from = BusName(c, l.f), .to = BusName(c, l.t), .r = l.r, .x = l.x,
                         .g = l.g_or_n1, .b = l.b_or_n2});
    }
  }
  for (const ImportedMachine& m : c.machines) {
    d.machines.push_back({.name = m.name, .bus = BusName(c, m.bus), .xd = m.xd, .h = m.h,
                          .d = m.d});
  }
}

// CN, F3, EF and the AE records, FS; every period with the plan's step, a
// report row every 10 ms (or every step), a result-file row every step.
void DescribeEvents(const ImportedCase& c, const EventPlan& plan, CaseDescription& d) {
  const double step = WrittenValue(plan.step, 4, "paso");
  // A step of 0.001 gives 10; 0.003 gives 3.33, rounded to 3, a row every 9 ms; 0.05 gives 0.2,
  // which rounds to 0 and is raised to 1.
  const auto nimpre = static_cast<std::int32_t>(std::max(1L, std::lround(0.01 / plan.step)));
  auto period = [&](double time, const char* word, const std::string& bus1 = "",
                    const std::string& bus2 = "") {
    d.events.push_back({.start = WrittenValue(time, 4, "tiempo del evento"), .step = step,
                        .report_interval = nimpre, .file_interval = 1, .word = word,
                        .bus1 = bus1, .bus2 = bus2});
  };
  period(0.0, "CN");
  // Clearing and branch openings hang on the fault: without a fault bus, or with a negative
  // clearing time, open_links is ignored.
  if (plan.fault_bus >= 0) {
    const std::string& bus = BusName(c, plan.fault_bus);
    period(plan.fault_time, "F3", bus);
    if (plan.clear_time >= 0) {
      period(plan.clear_time, "EF", bus);
      for (int k : plan.open_links) {
        const ImportedLink& l = c.links[static_cast<std::size_t>(k)];
        period(plan.clear_time, "AE", BusName(c, l.f), BusName(c, l.t));
      }
    }
  }
  CaseEvent end;  // the closing record leaves PASO, NIMPRE and NVUELCO blank
  end.start = WrittenValue(plan.end_time, 4, "tiempo del evento");
  end.word = "FS";
  d.events.push_back(end);
}

}  // namespace

ImportedDescription DescribeImportedCase(const ImportedCase& c, const LoadFlowResult& flow,
                                         const Eigen::MatrixXcd& network, const EventPlan& events,
                                         double frequency, const std::string& source_name) {
  ImportedDescription out;
  CaseDescription& d = out.description;
  // The counts stand at the end, so a long source name pushes them out of the 75 characters kept.
  const std::string title = "CASO IMPORTADO DE " + source_name + ": " +
                            std::to_string(c.buses.size()) + " BARRAS, " +
                            std::to_string(c.machines.size()) + " MAQUINAS";
  d.titles = {title.substr(0, 75), c.title.substr(0, 75)};
  d.frequency = WrittenValue(frequency, 2, "frecuencia");
  DescribeBuses(c, flow, network, out);
  DescribeLinksAndMachines(c, d);
  DescribeEvents(c, events, d);
  return out;
}

}  // namespace kirvo
