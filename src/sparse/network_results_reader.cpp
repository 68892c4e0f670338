/*
 * Opens a results file, checks its contents against the layout and then serves the values. The
 * constructor fills one File object in a fixed sequence: attributes, times, machines and buses,
 * sampled datasets, events. Each stage relies on the counts found by the ones before it. A failed
 * check throws the internal Refusal, which the constructor turns into StudyStopped with the path
 * added. The small parts stay in memory, while the sampled datasets are only left open, and
 * ReadRows and ReadCurve later select blocks of them through ReadBlock using the sizes checked at
 * opening.
 */
#include "sparse/network_results_reader.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <variant>

#include "recordio/io_failure.h"
#include "sparse/hdf5_handle.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

// The longest text a name, a kind or a description may hold, and the
// longest attribute text (the run's JSON summary).
constexpr std::size_t kLongestName = 4096;
// This is 16,777,216 bytes. CollectAttribute skips a longer text before allocating anything for
// it, so such an attribute counts as absent.
constexpr std::size_t kLongestAttribute = std::size_t{1} << 24;

// Carries only the reason, because the checks below do not know the path. The constructor catches
// it and adds the path.
struct Refusal {
  std::string what;
};

[[noreturn]] void Refuse(std::string what) { throw Refusal{std::move(what)}; }

// A null group means the root: (nullptr, "time_s") gives "/time_s" and ("machines", "pe_pu") gives
// "/machines/pe_pu". The same text opens the dataset and names it in the messages.
std::string NameOf(const char* group, const char* dataset) {
  return group == nullptr ? std::string("/") + dataset
                          : std::string("/") + group + "/" + dataset;
}

// A dataset of the layout, opened and checked: rank, element class and
// size, stored whole and uncompressed.  dims gets its sizes.
H5Dataset OpenChecked(hid_t file, const char* group, const char* name, int rank,
                      H5T_class_t kind, std::size_t element, hsize_t dims[2]) {
  const std::string full = NameOf(group, name);
  // H5Lexists gives 0 for a missing last link and a negative value when the group before it is
  // missing. Both are refused as an absent dataset.
  if (H5Lexists(file, full.c_str(), H5P_DEFAULT) <= 0) Refuse("falta " + full);
  H5Dataset d(H5Dopen2(file, full.c_str(), H5P_DEFAULT));
  if (!d.valid()) Refuse(full + " no es un conjunto de datos");
  H5Space space(H5Dget_space(d.get()));
  // The rank is settled before the sizes are fetched, since HDF5 writes one entry per dimension
  // and dims has room for two.
  if (H5Sget_simple_extent_ndims(space.get()) != rank) {
    Refuse(full + " no tiene " + std::to_string(rank) + " dimension(es)");
  }
  H5Sget_simple_extent_dims(space.get(), dims, nullptr);
  H5Type type(H5Dget_type(d.get()));
  // An element of 0 accepts any size, as the texts need, because their length differs from file to
  // file.
  if (H5Tget_class(type.get()) != kind || (element > 0 && H5Tget_size(type.get()) != element)) {
    Refuse(full + " no tiene el tipo de sus valores");
  }
  const std::size_t size = H5Tget_size(type.get());
  // A variable-length string is stored as a reference and not as characters in place, so the
  // fixed-slot unpacking in ReadTexts could not read it.
  if (kind == H5T_STRING && (H5Tis_variable_str(type.get()) > 0 || size > kLongestName)) {
    Refuse(full + " no tiene el tipo de sus valores");
  }
  H5Properties dcpl(H5Dget_create_plist(d.get()));
  if (H5Pget_nfilters(dcpl.get()) != 0) Refuse(full + " esta comprimido");
  // Works out the bytes the declared sizes need, dividing before each multiplication so that the
  // product cannot wrap. For 1000 samples of 50 machines, 8 becomes 8000 and then 400000. A zero
  // dimension gives 0 bytes, which passes.
  hsize_t bytes = size;
  for (int k = 0; k < rank; ++k) {
    if (dims[k] != 0 && bytes > (hsize_t{1} << 62) / dims[k]) Refuse(full + " es demasiado grande");
    bytes *= dims[k];
  }
  // Storage may exceed the need, because chunks are allocated whole and the last one may be partly
  // used. Only less than the need shows that declared values have no bytes behind them.
  if (H5Dget_storage_size(d.get()) < bytes) Refuse(full + " esta incompleto");
  return d;
}

// The caller sizes out from the dims that OpenChecked returned. HDF5 fills the whole extent and
// knows nothing of the buffer's length.
void ReadAll(const H5Dataset& d, hid_t memory_type, void* out, const std::string& full) {
  if (H5Dread(d.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, out) < 0) {
    Refuse(full + " no se puede leer");
  }
}

// With check false, expected is ignored and the dataset itself sets the count, as for the machine
// names. With check true, the count must equal expected, so that callers can index the texts
// alongside another array.
std::vector<std::string> ReadTexts(hid_t file, const char* group, const char* name,
                                   hsize_t expected, bool check) {
  hsize_t dims[2] = {0, 0};
  const H5Dataset d = OpenChecked(file, group, name, 1, H5T_STRING, 0, dims);
  const std::string full = NameOf(group, name);
  if (check && dims[0] != expected) Refuse(full + " no tiene un valor por elemento");
  H5Type stored(H5Dget_type(d.get()));
  const std::size_t size = H5Tget_size(stored.get());
  // Read as stored: fixed-length texts need no conversion.
  std::vector<char> packed(dims[0] * size);
  if (dims[0] > 0) ReadAll(d, stored.get(), packed.data(), full);
  std::vector<std::string> texts(dims[0]);
  for (hsize_t k = 0; k < dims[0]; ++k) {
    const char* start = packed.data() + k * size;
    // A text that fills its slot has no terminator, so the search stops at the slot's end. In
    // 4-byte slots "G30" ends at its null after 3 characters and "G2:2" takes all 4.
    texts[k].assign(start, strnlen(start, size));
  }
  return texts;
}

using AttributeValue = std::variant<std::string, long, double>;

// Called by H5Aiterate2 once per root attribute. It returns 0 even for an attribute it cannot use,
// so the iteration goes on and the skipped one is simply missing from the map.
herr_t CollectAttribute(hid_t location, const char* name, const H5A_info_t*, void* data) {
  auto& out = *static_cast<std::map<std::string, AttributeValue>*>(data);
  H5Attribute a(H5Aopen(location, name, H5P_DEFAULT));
  H5Space space(H5Aget_space(a.get()));
  H5Type type(H5Aget_type(a.get()));
  // H5Aread fills every element of the attribute, and the buffers below hold just one value, so
  // arrays are left out.
  if (!a.valid() || H5Sget_simple_extent_type(space.get()) != H5S_SCALAR) return 0;
  switch (H5Tget_class(type.get())) {
    case H5T_STRING: {
      const std::size_t size = H5Tget_size(type.get());
      if (H5Tis_variable_str(type.get()) > 0 || size > kLongestAttribute) return 0;
      std::string text(size, '\0');
      if (H5Aread(a.get(), type.get(), text.data()) < 0) return 0;
      text.resize(strnlen(text.data(), size));
      out[name] = std::move(text);
      break;
    }
    case H5T_INTEGER: {
      long value = 0;
      // HDF5 converts the stored integer to the native long, whatever its width or byte order in
      // the file.
      if (H5Aread(a.get(), H5T_NATIVE_LONG, &value) >= 0) out[name] = value;
      break;
    }
    case H5T_FLOAT: {
      double value = 0;
      if (H5Aread(a.get(), H5T_NATIVE_DOUBLE, &value) >= 0) out[name] = value;
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

// Everything the accessors return lives here. It is filled once by Check and not changed
// afterwards, so the references given out stay valid for the reader's lifetime.
struct NetworkResultsReader::File {
  std::string path;
  H5File file;
  std::vector<double> times;
  std::vector<std::string> machine_names;
  std::vector<double> inertia;
  std::vector<double> trip_time;
  std::vector<long> bus_numbers;
  std::vector<NetworkResultEvent> events;
  std::map<std::string, AttributeValue> attributes;
  // Indexed by the value of NetworkQuantity. The bus entries stay unopened, with items 0, when no
  // buses were saved.
  std::array<H5Dataset, kNetworkQuantities> sampled;
  std::array<hsize_t, kNetworkQuantities> items{};

  void Check();

 private:
  void CheckAttributes();
  void ReadTimes();
  void ReadMachinesAndBuses();
  void OpenSampled();
  void ReadEvents();
};

// The order matters: OpenSampled compares against the counts from ReadTimes and
// ReadMachinesAndBuses. The attributes go first, so that another program's HDF5 file is refused
// for its format and not for a missing dataset.
void NetworkResultsReader::File::Check() {
  CheckAttributes();
  ReadTimes();
  ReadMachinesAndBuses();
  OpenSampled();
  ReadEvents();
}

// The format, its version and the run's attributes every reader needs.
void NetworkResultsReader::File::CheckAttributes() {
  H5Aiterate2(file.get(), H5_INDEX_NAME, H5_ITER_INC, nullptr, CollectAttribute, &attributes);
  const auto format = attributes.find(kAttributeFormat);
  // Variants are equal only when both type and value agree, so a format stored as a number is
  // refused too.
  if (format == attributes.end() ||
      format->second != AttributeValue(std::string(kNetworkResultsFormat))) {
    Refuse("no es un archivo de resultados de kirvo run");
  }
  const auto version = attributes.find(kAttributeVersion);
  // Only the exact version passes; a lower or a higher number is refused alike.
  if (version == attributes.end() || version->second != AttributeValue(kNetworkResultsVersion)) {
    Refuse("es de otra version del formato");
  }
  for (const char* name : {kAttributeNetwork, kAttributeVerdict, kAttributeCriterion}) {
    const auto a = attributes.find(name);
    if (a == attributes.end() || !std::holds_alternative<std::string>(a->second)) {
      Refuse(std::string("falta el atributo ") + name);
    }
  }
  // These must be stored as floating point. An integer would be kept as a long, and Number would
  // then return 0 for it.
  for (const char* name : {kAttributeThreshold, kAttributeStep}) {
    const auto a = attributes.find(name);
    if (a == attributes.end() || !std::holds_alternative<double>(a->second)) {
      Refuse(std::string("falta el atributo ") + name);
    }
  }
}

// The sample times, finite and in order, and a step count for each.
void NetworkResultsReader::File::ReadTimes() {
  const hid_t f = file.get();
  hsize_t dims[2] = {0, 0};
  H5Dataset time = OpenChecked(f, nullptr, kResultsTime, 1, H5T_FLOAT, 8, dims);
  const hsize_t n = dims[0];
  if (n == 0) Refuse("no tiene muestras");
  times.resize(n);
  ReadAll(time, H5T_NATIVE_DOUBLE, times.data(), NameOf(nullptr, kResultsTime));
  for (hsize_t i = 0; i < n; ++i) {
    // Equal neighbours are accepted: 0, 0.1, 0.1 passes and 0, 0.1, 0.05 is refused at sample 3.
    // NaN needs its own test, since every ordering comparison with it is false.
    if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1])) {
      Refuse(NameOf(nullptr, kResultsTime) + " no da tiempos en orden (muestra " +
             std::to_string(i + 1) + ")");
    }
  }
  // Only the shape and type of the step counts are checked; their values are not loaded. The call
  // overwrites dims, which is why n was copied earlier.
  OpenChecked(f, nullptr, kResultsSteps, 1, H5T_INTEGER, 8, dims);
  if (dims[0] != n) Refuse(NameOf(nullptr, kResultsSteps) + " no tiene una fila por muestra");
}

// The machines (names, inertia, trip times) and the buses saved.
void NetworkResultsReader::File::ReadMachinesAndBuses() {
  const hid_t f = file.get();
  hsize_t dims[2] = {0, 0};
  // The number of names becomes the machine count that inertia, trip times and the machines'
  // curves must match.
  machine_names = ReadTexts(f, kResultsMachines, kResultsMachineName, 0, false);
  const hsize_t m = machine_names.size();
  if (m == 0) Refuse("no tiene maquinas");
  for (auto [name, values] :
       {std::pair{kResultsInertia, &inertia}, std::pair{kResultsTripTime, &trip_time}}) {
    const H5Dataset d = OpenChecked(f, kResultsMachines, name, 1, H5T_FLOAT, 8, dims);
    if (dims[0] != m) Refuse(NameOf(kResultsMachines, name) + " no tiene un valor por maquina");
    values->resize(m);
    ReadAll(d, H5T_NATIVE_DOUBLE, values->data(), NameOf(kResultsMachines, name));
  }
  const H5Dataset d = OpenChecked(f, kResultsBuses, kResultsBusNumber, 1, H5T_INTEGER, 8, dims);
  // No saved buses is a valid result: the list stays empty and OpenSampled then does not ask for
  // the voltage datasets.
  bus_numbers.resize(dims[0]);
  if (dims[0] > 0) {
    ReadAll(d, H5T_NATIVE_LONG, bus_numbers.data(), NameOf(kResultsBuses, kResultsBusNumber));
  }
}

// Each sampled quantity: a row per sample, a column per machine or bus.
void NetworkResultsReader::File::OpenSampled() {
  const hsize_t n = times.size(), m = machine_names.size();
  hsize_t dims[2] = {0, 0};
  for (const NetworkQuantityName& q : kNetworkQuantityNames) {
    const int k = static_cast<int>(q.quantity);
    const hsize_t count = IsBusQuantity(q.quantity) ? bus_numbers.size() : m;
    if (count == 0) continue;
    sampled[k] = OpenChecked(file.get(), q.group, q.dataset, 2, H5T_FLOAT, 8, dims);
    // ReadRows and ReadCurve build their selections from these counts without asking the dataset
    // again, so the shape has to be settled here.
    if (dims[0] != n || dims[1] != count) {
      Refuse(NameOf(q.group, q.dataset) + " tiene " + std::to_string(dims[0]) + " muestras de " +
             std::to_string(dims[1]) + " elementos, no " + std::to_string(n) + " de " +
             std::to_string(count));
    }
    items[k] = count;
  }
}

// The events as simulated: time, kind and text of each.
void NetworkResultsReader::File::ReadEvents() {
  const hid_t f = file.get();
  hsize_t dims[2] = {0, 0};
  std::vector<double> event_times;
  const H5Dataset d = OpenChecked(f, kResultsEvents, kResultsEventTime, 1, H5T_FLOAT, 8, dims);
  event_times.resize(dims[0]);
  if (dims[0] > 0) {
    ReadAll(d, H5T_NATIVE_DOUBLE, event_times.data(), NameOf(kResultsEvents, kResultsEventTime));
  }
  // Both text lists must be as long as the times, which keeps the indexing in the loop below
  // within range. A run without events gives three empty lists.
  const std::vector<std::string> kinds =
      ReadTexts(f, kResultsEvents, kResultsEventKind, event_times.size(), true);
  const std::vector<std::string> texts =
      ReadTexts(f, kResultsEvents, kResultsEventText, event_times.size(), true);
  for (std::size_t k = 0; k < event_times.size(); ++k) {
    events.push_back({event_times[k], kinds[k], texts[k]});
  }
}

// Either every check passes or the constructor throws, so a constructed reader holds a fully
// checked file.
NetworkResultsReader::NetworkResultsReader(const std::string& path)
    : file_(std::make_unique<File>()) {
  QuietHdf5();
  file_->path = path;
  // A file that cannot be read at all is the folder's failure, not the
  // file's content.
  if (access(path.c_str(), R_OK) != 0) {
    throw IoFailure("file '" + path + "'", 0, "Cannot open file", std::strerror(errno));
  }
  try {
    // A complete file is never written again (the writer renames a new
    // one into place): reading it needs no lock.
    const H5Properties fapl(H5Pcreate(H5P_FILE_ACCESS));
    H5Pset_file_locking(fapl.get(), false, true);
    file_->file = H5File(H5Fopen(path.c_str(), H5F_ACC_RDONLY, fapl.get()));
    if (!file_->file.valid()) Refuse("no es un archivo HDF5 entero (cortado, o de otro programa)");
    file_->Check();
  } catch (const Refusal& r) {
    // Only Refusal is translated. Other exceptions, such as a failed allocation, leave as they
    // are.
    throw StudyStopped{StudyStopped::Kind::kRefused,
                       "'" + path + "' no es un resultado completo de kirvo run: " + r.what};
  }
}

// Defined here because unique_ptr needs the complete File type to delete it, and the header only
// declares that type.
NetworkResultsReader::~NetworkResultsReader() = default;

const std::string& NetworkResultsReader::path() const { return file_->path; }
std::size_t NetworkResultsReader::samples() const { return file_->times.size(); }
const std::vector<double>& NetworkResultsReader::times() const { return file_->times; }
const std::vector<std::string>& NetworkResultsReader::machine_names() const {
  return file_->machine_names;
}
const std::vector<double>& NetworkResultsReader::inertia() const { return file_->inertia; }
const std::vector<double>& NetworkResultsReader::trip_time() const { return file_->trip_time; }
const std::vector<long>& NetworkResultsReader::bus_numbers() const { return file_->bus_numbers; }
const std::vector<NetworkResultEvent>& NetworkResultsReader::events() const {
  return file_->events;
}
std::size_t NetworkResultsReader::items(NetworkQuantity quantity) const {
  return file_->items[static_cast<int>(quantity)];
}

std::string NetworkResultsReader::Text(const char* name) const {
  const auto a = file_->attributes.find(name);
  if (a == file_->attributes.end()) return {};
  const std::string* text = std::get_if<std::string>(&a->second);
  return text != nullptr ? *text : std::string();
}

// A whole-number attribute is not converted: format_version gives 0.0 here and 1 through Whole.
double NetworkResultsReader::Number(const char* name) const {
  const auto a = file_->attributes.find(name);
  if (a == file_->attributes.end()) return 0.0;
  const double* value = std::get_if<double>(&a->second);
  return value != nullptr ? *value : 0.0;
}

long NetworkResultsReader::Whole(const char* name) const {
  const auto a = file_->attributes.find(name);
  if (a == file_->attributes.end()) return 0;
  const long* value = std::get_if<long>(&a->second);
  return value != nullptr ? *value : 0;
}

namespace {

// Reads the rectangle that begins at start and spans count into out, packed row by row.
void ReadBlock(const std::string& path, const H5Dataset& d, const hsize_t start[2],
               const hsize_t count[2], std::vector<double>& out) {
  out.resize(count[0] * count[1]);
  // Rows of a quantity with no items end here, before its unopened dataset is touched.
  if (out.empty()) return;
  H5Space file_space(H5Dget_space(d.get()));
  H5Space memory(H5Screate_simple(2, count, nullptr));
  if (H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(d.get(), H5T_NATIVE_DOUBLE, memory.get(), file_space.get(), H5P_DEFAULT,
              out.data()) < 0) {
    throw IoFailure("file '" + path + "'", 0, "Cannot read file");
  }
}

}  // namespace

// With 10 machines, first 100 and count 50 select {50, 10} from {100, 0}: 500 values, with machine
// i of sample 100 + r at out[r * 10 + i]. A range past the last sample makes the read fail with
// IoFailure.
void NetworkResultsReader::ReadRows(NetworkQuantity quantity, std::size_t first, std::size_t count,
                                    std::vector<double>& out) const {
  const int k = static_cast<int>(quantity);
  const hsize_t start[2] = {first, 0}, size[2] = {count, file_->items[k]};
  ReadBlock(file_->path, file_->sampled[k], start, size, out);
}

// Selects one column over all the samples, so out gets one value per entry of times(). The item
// must be below items(quantity), or the read fails with IoFailure.
void NetworkResultsReader::ReadCurve(NetworkQuantity quantity, std::size_t item,
                                     std::vector<double>& out) const {
  const int k = static_cast<int>(quantity);
  const hsize_t start[2] = {0, item}, size[2] = {file_->times.size(), 1};
  ReadBlock(file_->path, file_->sampled[k], start, size, out);
}

}  // namespace kirvo
