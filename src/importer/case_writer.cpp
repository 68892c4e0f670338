/*
 * Turns an imported case, its load flow and an event plan into the fixed-column text of a study
 * case. Voltages are rounded to their fields first, and the powers are computed again from the
 * rounded values, so that the balance is made at the voltages a reader of the file gets. Machine
 * buses take the difference as generation, the others as a change of load, whose largest size is
 * returned with the text. Links and machines name their buses by index, and c.buses must keep the
 * order of flow.v and of the rows of network.
 */
#include "importer/case_writer.h"

#include <cmath>
#include <complex>
#include <cstdio>

#include "casedata/complex.h"  // kPi, the study's value of pi
#include "importer/import_error.h"

namespace kirvo {
namespace {


// Longer names are cut and shorter ones padded, so the next field starts 8 columns on: "B12" takes
// five blanks.
std::string NameField(const std::string& name) {
  std::string field = name.substr(0, 8);
  field.resize(8, ' ');
  return field;
}

std::string IntegerField(long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%8ld", value);
  return buffer;
}

std::string Line(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

// Without a step, 24 blanks stand for the three 8-column fields of step and counts, which keeps
// the event word in its column.
std::string EventRecord(double time, double step, long nimpre, long nvuelco, const char* word,
                        const std::string& barra1 = "", const std::string& barra2 = "") {
  std::string record = WriteReal(time, 4, "tiempo del evento").text;
  if (step > 0) {
    record += WriteReal(step, 4, "paso").text + IntegerField(nimpre) + IntegerField(nvuelco);
  } else {
    record += std::string(24, ' ');
  }
  std::string w = word;
  w.resize(15, ' ');
  return Line(record + w + NameField(barra1) + NameField(barra2));
}

}  // namespace

WrittenCase WriteCaseText(const ImportedCase& c, const LoadFlowResult& flow,
                          const Eigen::MatrixXcd& network, const EventPlan& events,
                          double frequency, const std::string& source_name) {
  WrittenCase out;
  std::string& t = out.text;
  const std::size_t n = c.buses.size();

  std::string title1 = "CASO IMPORTADO DE " + source_name + ": " + std::to_string(n) +
                       " BARRAS, " + std::to_string(c.machines.size()) + " MAQUINAS";
  t += Line(title1.substr(0, 75));
  t += Line(c.title.substr(0, 75));
  t += "      NB      NL     NTR      NG  F [HZ]\n";
  t += Line(IntegerField(static_cast<long>(n)) + IntegerField(c.lines) +
            IntegerField(c.transformers) + IntegerField(static_cast<long>(c.machines.size())) +
            WriteReal(frequency, 2, "frecuencia").text);
  t += "BARRA          V      TH      PG      QG      PL      QL\n";

  // The voltages as the study will read them.
  std::vector<WrittenReal> vm(n), va(n);
  Eigen::VectorXcd v(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const std::string where = c.file + ": barra " + std::to_string(c.buses[i].number);
    vm[i] = WriteReal(std::abs(flow.v[i]), 2, where + ": V");
    va[i] = WriteReal(std::arg(flow.v[i]) * 180.0 / kPi, 2, where + ": TH");
    const double th = va[i].value * kPi / 180.0;
    v(static_cast<Eigen::Index>(i)) = {vm[i].value * std::cos(th), vm[i].value * std::sin(th)};
  }
  const Eigen::VectorXcd current = network * v;
  for (std::size_t i = 0; i < n; ++i) {
    const ImportedBus& b = c.buses[i];
    const std::string where = c.file + ": barra " + std::to_string(b.number);
    const std::complex<double> vi = v(static_cast<Eigen::Index>(i));
    const double v2 = vi.real() * vi.real() + vi.imag() * vi.imag();
    // Shunts are written as load at this voltage: pd 0.9 and gs 0.1 at V = 1.05 give 0.9 + 0.1 *
    // 1.1025 = 1.01025. bs supplies reactive power, hence the minus. network must not hold these
    // shunts too, or they would count twice.
    std::complex<double> load(b.pd + b.gs * v2, b.qd - b.bs * v2);
    const std::complex<double> s_net = vi * std::conj(current(static_cast<Eigen::Index>(i)));
    std::complex<double> generation(0.0, 0.0);
    if (b.machine >= 0) {
      generation = s_net + load;
    } else {
      // The load that balances the bus at the written voltages.
      const double adjustment = std::abs(s_net + load);
      if (adjustment > out.load_adjustment) {
        out.load_adjustment = adjustment;
        out.adjusted_bus = b.number;
      }
      load = -s_net;
    }
    t += Line(NameField(b.name) + vm[i].text + va[i].text +
              WriteReal(generation.real(), 2, where + ": PG").text +
              WriteReal(generation.imag(), 2, where + ": QG").text +
              WriteReal(load.real(), 2, where + ": PL").text +
              WriteReal(load.imag(), 2, where + ": QL").text);
  }
  t += "DESDE   HASTA          R       X       G       B\n";
  for (int k = 0; k < c.lines; ++k) {
    const ImportedLink& l = c.links[static_cast<std::size_t>(k)];
    t += Line(NameField(c.buses[static_cast<std::size_t>(l.f)].name) +
              NameField(c.buses[static_cast<std::size_t>(l.t)].name) + l.r.text + l.x.text +
              l.g_or_n1.text + l.b_or_n2.text);
  }
  t += "DESDE   HASTA          R       X      N1      N2     PHI\n";
  // The links after the first c.lines are the transformers, whose records add the phase.
  for (std::size_t k = static_cast<std::size_t>(c.lines); k < c.links.size(); ++k) {
    const ImportedLink& l = c.links[k];
    t += Line(NameField(c.buses[static_cast<std::size_t>(l.f)].name) +
              NameField(c.buses[static_cast<std::size_t>(l.t)].name) + l.r.text + l.x.text +
              l.g_or_n1.text + l.b_or_n2.text + l.phi.text);
  }
  t += "MAQUINA BARRA        XD'       H       D\n";
  for (const ImportedMachine& m : c.machines) {
    t += Line(NameField(m.name) + NameField(c.buses[static_cast<std::size_t>(m.bus)].name) +
              m.xd.text + m.h.text + m.d.text);
  }

  t += " TINICIO    PASO  NIMPRE NVUELCO EVENTO        BARRA1  BARRA2    RFALLA  XFALLA\n";
  // Steps per 0.01, at least one: a step of 0.001 gives 10, and 0.05 gives 0.2, which rounds to 0
  // and is raised to 1.
  const long nimpre = std::max(1L, std::lround(0.01 / events.step));
  t += EventRecord(0.0, events.step, nimpre, 1, "CN");
  if (events.fault_bus >= 0) {
    const std::string& bus = c.buses[static_cast<std::size_t>(events.fault_bus)].name;
    t += EventRecord(events.fault_time, events.step, nimpre, 1, "F3", bus);
    // A negative clear_time leaves the fault on to the end, and the openings of links go with it,
    // as they share its instant.
    if (events.clear_time >= 0) {
      t += EventRecord(events.clear_time, events.step, nimpre, 1, "EF", bus);
      for (int k : events.open_links) {
        const ImportedLink& l = c.links[static_cast<std::size_t>(k)];
        t += EventRecord(events.clear_time, events.step, nimpre, 1, "AE",
                         c.buses[static_cast<std::size_t>(l.f)].name,
                         c.buses[static_cast<std::size_t>(l.t)].name);
      }
    }
  }
  t += EventRecord(events.end_time, 0.0, 0, 0, "FS");
  return out;
}

}  // namespace kirvo
