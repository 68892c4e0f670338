/*
 * Turns a case description into nested Python dictionaries and lists, and rebuilds one from such
 * data. CaseToPython writes the records with keyword arguments and CaseFromPython asks for the
 * same keys, so a key changed on one side must change on the other. On the way in, the values of a
 * record pass through Real, Integer or Name, which fetch them with Entry and then check their
 * type. The place string handed along, such as "la barra 3", lets a refusal point at the record.
 */
#include "python/case_objects.h"

#include <cstdint>
#include <limits>

#include "frontend/search_options.h"

namespace kirvo::python {
namespace py = pybind11;

// Latin-1 gives every byte a character, so the content of a text cannot make the decoding fail; a
// null result is a Python error such as lack of memory, and is passed on. The new reference is
// taken over, not counted again.
py::str Text(const std::string& bytes) {
  PyObject* text = PyUnicode_DecodeLatin1(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                          nullptr);
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// what names the value in the refusal. The character of code 209 becomes one byte, while the euro
// sign, code 8364, is refused.
std::string Bytes(py::handle text, const char* what) {
  if (!py::isinstance<py::str>(text)) {
    throw UsageError(std::string(what) + " debe ser un texto (str)");
  }
  PyObject* bytes = PyUnicode_AsLatin1String(text.ptr());
  if (bytes == nullptr) {
    // The pending Python error is cleared before a C++ exception replaces it; left set, it could
    // surface in a later, unrelated call.
    PyErr_Clear();
    throw UsageError(std::string(what) + " tiene un caracter que un archivo de caso no guarda "
                     "(solo los de codigo 0 a 255)");
  }
  const py::bytes owned = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(owned);
}

namespace {

// One entry of a record: its key must be there.
py::object Entry(py::handle record, const char* key, const std::string& where) {
  if (!py::isinstance<py::dict>(record)) throw UsageError(where + " no es un diccionario");
  py::dict d = py::reinterpret_borrow<py::dict>(record);
  if (!d.contains(key)) throw UsageError("falta '" + std::string(key) + "' en " + where);
  return d[key];
}

// A text such as "1.5" is refused although float() would take it, because str has no __float__.
// Integers pass and become doubles.
double Real(py::handle record, const char* key, const std::string& where) {
  py::object value = Entry(record, key, where);
  if (!py::isinstance<py::float_>(value) && !py::isinstance<py::int_>(value)) {
    // NumPy scalars and the like: whatever float() takes.
    if (!py::hasattr(value, "__float__")) {
      throw UsageError(where + ": '" + key + "' no es un numero");
    }
  }
  return py::float_(value).cast<double>();
}

// __index__ marks whole numbers: 5 and a NumPy integer pass, 5.0 does not.
std::int32_t Integer(py::handle record, const char* key, const std::string& where) {
  py::object value = Entry(record, key, where);
  if (!py::hasattr(value, "__index__")) throw UsageError(where + ": '" + key + "' no es un entero");
  // Held in 64 bits first, so that 3000000000 meets the range check instead of being cut down.
  const long long n = py::int_(value).cast<long long>();
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
    throw UsageError(where + ": '" + key + "' no cabe en un entero de 32 bits");
  }
  return static_cast<std::int32_t>(n);
}

// The temporary string behind c_str() lives until Bytes has returned.
std::string Name(py::handle record, const char* key, const std::string& where) {
  return Bytes(Entry(record, key, where), (where + ": '" + key + "'").c_str());
}

// Other iterables are refused, since a text or a dictionary would yield characters or keys instead
// of records.
py::list Records(py::handle data, const char* key) {
  py::object value = Entry(data, key, "el caso");
  if (!py::isinstance<py::list>(value) && !py::isinstance<py::tuple>(value)) {
    throw UsageError("'" + std::string(key) + "' del caso no es una lista");
  }
  return py::list(value);
}

// Counts from 1 for the reader: index 2 becomes "la barra 3".
std::string Where(const char* what, std::size_t index) {
  return std::string(what) + " " + std::to_string(index + 1);
}

}  // namespace

// Strings go through Text because pybind11's own conversion expects UTF-8 and would fail on a lone
// byte above 127.
py::dict CaseToPython(const CaseDescription& c) {
  py::dict out;
  out["titles"] = py::make_tuple(Text(c.titles[0]), Text(c.titles[1]));
  py::list headings;
  for (const std::string& h : c.headings) headings.append(Text(h));
  out["headings"] = headings;
  out["frequency"] = c.frequency;
  py::list buses, lines, transformers, machines, events;
  for (const CaseBus& b : c.buses) {
    buses.append(py::dict(py::arg("name") = Text(b.name), py::arg("voltage") = b.v,
                          py::arg("angle") = b.th, py::arg("pg") = b.pg, py::arg("qg") = b.qg,
                          py::arg("pl") = b.pl, py::arg("ql") = b.ql));
  }
  for (const CaseLine& l : c.lines) {
    lines.append(py::dict(py::arg("from_bus") = Text(l.from), py::arg("to_bus") = Text(l.to),
                          py::arg("r") = l.r, py::arg("x") = l.x, py::arg("g") = l.g,
                          py::arg("b") = l.b));
  }
  for (const CaseTransformer& t : c.transformers) {
    transformers.append(py::dict(py::arg("from_bus") = Text(t.from), py::arg("to_bus") = Text(t.to),
                                 py::arg("r") = t.r, py::arg("x") = t.x, py::arg("n1") = t.n1,
                                 py::arg("n2") = t.n2, py::arg("phi") = t.phi));
  }
  for (const CaseMachine& m : c.machines) {
    machines.append(py::dict(py::arg("name") = Text(m.name), py::arg("bus") = Text(m.bus),
                             py::arg("xd") = m.xd, py::arg("h") = m.h, py::arg("d") = m.d));
  }
  for (const CaseEvent& e : c.events) {
    events.append(py::dict(py::arg("start") = e.start, py::arg("step") = e.step,
                           py::arg("report_interval") = e.report_interval,
                           py::arg("file_interval") = e.file_interval,
                           py::arg("word") = Text(e.word), py::arg("bus1") = Text(e.bus1),
                           py::arg("bus2") = Text(e.bus2), py::arg("fault_r") = e.fault_r,
                           py::arg("fault_x") = e.fault_x));
  }
  out["buses"] = buses;
  out["lines"] = lines;
  out["transformers"] = transformers;
  out["machines"] = machines;
  out["events"] = events;
  return out;
}

CaseDescription CaseFromPython(py::handle data) {
  CaseDescription c;
  // The list conversion also takes the tuple that CaseToPython gives for the titles.
  const py::list titles(Entry(data, "titles", "el caso"));
  if (titles.size() != 2) throw UsageError("el caso lleva dos titulos, no " + std::to_string(titles.size()));
  for (std::size_t i = 0; i < 2; ++i) c.titles[i] = Bytes(titles[i], "un titulo del caso");
  const py::list headings(Entry(data, "headings", "el caso"));
  // The count is settled before the loop below, which indexes c.headings by it.
  if (headings.size() != kCaseHeadings) {
    throw UsageError("el caso lleva " + std::to_string(kCaseHeadings) + " encabezados, no " +
                     std::to_string(headings.size()));
  }
  for (std::size_t i = 0; i < headings.size(); ++i) {
    c.headings[i] = Bytes(headings[i], "un encabezado del caso");
  }
  c.frequency = Real(data, "frequency", "el caso");
  // One counter serves all the record lists; it must go back to 0 before each, or the first line
  // would be numbered after the last bus.
  std::size_t i = 0;
  for (py::handle r : Records(data, "buses")) {
    const std::string w = Where("la barra", i++);
    // Values are placed by position, so their order must follow the struct's members: two doubles
    // swapped would still compile. Braces evaluate from left to right, so the leftmost bad entry
    // is the one reported.
    c.buses.push_back({Name(r, "name", w), Real(r, "voltage", w), Real(r, "angle", w),
                       Real(r, "pg", w), Real(r, "qg", w), Real(r, "pl", w), Real(r, "ql", w)});
  }
  i = 0;
  for (py::handle r : Records(data, "lines")) {
    const std::string w = Where("la linea", i++);
    c.lines.push_back({Name(r, "from_bus", w), Name(r, "to_bus", w), Real(r, "r", w),
                       Real(r, "x", w), Real(r, "g", w), Real(r, "b", w)});
  }
  i = 0;
  for (py::handle r : Records(data, "transformers")) {
    const std::string w = Where("el transformador", i++);
    c.transformers.push_back({Name(r, "from_bus", w), Name(r, "to_bus", w), Real(r, "r", w),
                              Real(r, "x", w), Real(r, "n1", w), Real(r, "n2", w),
                              Real(r, "phi", w)});
  }
  i = 0;
  for (py::handle r : Records(data, "machines")) {
    const std::string w = Where("la maquina", i++);
    c.machines.push_back({Name(r, "name", w), Name(r, "bus", w), Real(r, "xd", w),
                          Real(r, "h", w), Real(r, "d", w)});
  }
  i = 0;
  for (py::handle r : Records(data, "events")) {
    const std::string w = Where("el evento", i++);
    c.events.push_back({Real(r, "start", w), Real(r, "step", w),
                        Integer(r, "report_interval", w), Integer(r, "file_interval", w),
                        Name(r, "word", w), Name(r, "bus1", w), Name(r, "bus2", w),
                        Real(r, "fault_r", w), Real(r, "fault_x", w)});
  }
  return c;
}

}  // namespace kirvo::python
