/*
 * Records a network run as it proceeds, in a temporary file that takes the final name only when
 * complete. The constructor creates the fixed datasets and the empty growing ones. Sample then
 * decides which samples to keep, Keep converts them into row buffers, and Flush appends a full
 * buffer to every growing dataset. Finish adds the last held sample, the events and the
 * attributes, closes the file and renames it. Finish is called once, after the last Sample; if it
 * never completes, the destructor removes the temporary file.
 */
#include "sparse/network_results_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "recordio/io_failure.h"
#include "sparse/hdf5_handle.h"

namespace kirvo {
namespace {

// A chunk of a sampled dataset holds at most about kChunkBytes: the
// samples of up to kChunkItems machines or buses, as many samples as fill
// it for the wider of the two (at least kFewestChunkRows, at most
// kMostChunkRows).  The writer buffers one chunk's samples and writes them
// whole, so few and large chunks keep the file's chunk index, and the
// library's memory of it, small however long the run.
constexpr hsize_t kChunkBytes = 256 * 1024;
constexpr hsize_t kChunkItems = 512;
constexpr hsize_t kFewestChunkRows = 64;
constexpr hsize_t kMostChunkRows = 8192;

// A run known to keep fewer samples than a chunk holds gets chunks of its
// length, so that a short run's file is not mostly empty chunks.
hsize_t ChunkRows(std::size_t machines, long samples_hint) {
  // At 8 bytes a value, 10 machines give 262144 / 80 = 3276 rows and 512 give 64. One machine
  // would give 32768 and is held to 8192. Past 512 items a chunk gets no wider, so the result
  // stays 64. The lower limit of 1 keeps the division defined for an empty list.
  const hsize_t items = std::clamp<hsize_t>(machines, 1, kChunkItems);
  const hsize_t rows =
      std::clamp<hsize_t>(kChunkBytes / (8 * items), kFewestChunkRows, kMostChunkRows);
  // A hint of 0 or less means the length is unknown. With 10 machines, a hint of 200 lowers 3276
  // rows to 200.
  return samples_hint > 0 ? std::min<hsize_t>(rows, samples_hint) : rows;
}

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Callers pass the plan's path, so messages name the file that was asked for and not the temporary
// one.
[[noreturn]] void Fail(const std::string& path, const char* reason, std::string detail = {}) {
  throw IoFailure("file '" + path + "'", 0, reason, std::move(detail));
}

// Creation properties of groups and datasets: no time stamps.
H5Properties Untimed(hid_t cls) {
  H5Properties p(H5Pcreate(cls));
  H5Pset_obj_track_times(p.get(), false);
  return p;
}

// Access properties of a sampled dataset: no chunk cache, since every
// chunk is written whole, once, and never read back by the writer.
H5Properties Uncached() {
  H5Properties p(H5Pcreate(H5P_DATASET_ACCESS));
  H5Pset_chunk_cache(p.get(), 0, 0, 1.0);
  return p;
}

// HDF5 has no strings of size 0, hence the minimum of 1. With null padding a text may fill its
// whole slot without a terminator, so whoever reads it must stop at the slot's size.
H5Type TextType(std::size_t length) {
  H5Type t(H5Tcopy(H5T_C_S1));
  H5Tset_size(t.get(), std::max<std::size_t>(length, 1));
  H5Tset_strpad(t.get(), H5T_STR_NULLPAD);
  H5Tset_cset(t.get(), H5T_CSET_UTF8);
  return t;
}

}  // namespace

// Between calls buffered is below rows, and each growing dataset holds exactly written rows.
// Buffered row r will therefore become row written + r of the file.
struct NetworkResultsWriter::File {
  NetworkResultsPlan plan;
  std::string temporary;
  bool finished = false;
  H5File file;
  H5Group machines, buses;
  H5Dataset time, steps;
  // Per sampled quantity (NetworkQuantity order); invalid for the buses'
  // when none are saved.
  std::array<H5Dataset, kNetworkQuantities> sampled;
  std::array<hsize_t, kNetworkQuantities> items{};

  // A chunk of kept samples, row-major [row][item].
  std::vector<double> buffer_time;
  // Sized to rows once in Open and reused for every chunk, so keeping a sample allocates nothing
  // here.
  std::vector<long> buffer_steps;
  std::array<std::vector<double>, kNetworkQuantities> buffer;
  hsize_t rows = 0;  // samples per chunk and per write
  hsize_t buffered = 0;
  hsize_t written = 0;

  // The latest sample, as the engine gave it, when it was not kept.
  bool latest_pending = false;
  double latest_time = 0.0;
  long latest_steps = 0;
  // Positions 0 to 3 follow the first four values of NetworkQuantity. Angles are still in radians
  // here, since Keep converts them.
  std::array<std::vector<double>, 4> latest_machine;  // delta, omega, pe, pm
  std::vector<std::complex<double>> latest_voltage;   // at the saved buses
  // Index of the first planned event time that no sample has reached yet.
  std::size_t next_event = 0;

  void Open();
  void CreateSampled(NetworkQuantity q, hid_t group, const char* name, hsize_t count);
  H5Dataset CreateGrowing(hid_t where, const char* name, hid_t type);
  void WriteFixed(hid_t where, const char* name, hid_t mem_type, hid_t file_type,
                  hsize_t count, const void* data);
  void WriteTexts(hid_t where, const char* name, const std::vector<std::string>& texts);
  void Keep(double t, long steps, std::span<const double> delta, std::span<const double> omega,
            std::span<const double> pe, std::span<const double> pm,
            std::span<const std::complex<double>> voltage, bool by_node);
  void Flush();
  void Extend(hid_t dataset, int rank, hsize_t columns, hid_t mem_type, const void* data);
  void WriteAttribute(const NetworkAttribute& a);
  void Discard();
};

// Creates everything whose size is known before the run. If it throws, the constructor calls
// Discard to remove what was made.
void NetworkResultsWriter::File::Open() {
  QuietHdf5();
  // The temporary name extends the final path, so both lie in the same directory and the closing
  // rename stays within one file system.
  std::string name = plan.path + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail(plan.path, "Cannot open file", std::strerror(errno));
  // mkstemp's file is its owner's alone; the results are anyone's to read,
  // as the umask allows.
  const mode_t mask = umask(0);
  // The umask can only be read by setting it, so it is put back at once. Another thread creating a
  // file between the two calls would see a mask of 0.
  umask(mask);
  // With a umask of 022 the mode becomes 0644.
  fchmod(fd, 0666 & ~mask);
  close(fd);
  // Recorded as soon as the file exists, because Discard does nothing while this name is empty.
  temporary = name;
  // The 1.8 file format, which every reader of today opens, and which
  // stores an attribute past 64 KiB (a long JSON summary) apart.
  const H5Properties fapl(H5Pcreate(H5P_FILE_ACCESS));
  H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_V18, H5F_LIBVER_V18);
  // The temporary file is the writer's own (mkstemp): no lock is needed,
  // and none is asked of a file system that has no locks.
  H5Pset_file_locking(fapl.get(), false, true);
  // The root group takes its creation properties from the file's.
  const H5Properties fcpl = Untimed(H5P_FILE_CREATE);
  file = H5File(H5Fcreate(temporary.c_str(), H5F_ACC_TRUNC, fcpl.get(), fapl.get()));
  if (!file.valid()) Fail(plan.path, "Cannot open file");
  const H5Properties gcpl = Untimed(H5P_GROUP_CREATE);
  machines = H5Group(H5Gcreate2(file.get(), kResultsMachines, H5P_DEFAULT, gcpl.get(), H5P_DEFAULT));
  buses = H5Group(H5Gcreate2(file.get(), kResultsBuses, H5P_DEFAULT, gcpl.get(), H5P_DEFAULT));
  if (!machines.valid() || !buses.valid()) Fail(plan.path, "Cannot write file");
  // The wider of the machines' and the buses' datasets sets the rows, so
  // that no chunk, and no buffer, passes the bound.
  rows = ChunkRows(std::max(plan.machine_names.size(), plan.bus_numbers.size()), plan.samples_hint);
  // CreateGrowing and CreateSampled take their chunk length from rows, so they must come after it
  // is set.
  time = CreateGrowing(file.get(), kResultsTime, H5T_IEEE_F64LE);
  steps = CreateGrowing(file.get(), kResultsSteps, H5T_STD_I64LE);
  WriteTexts(machines.get(), kResultsMachineName, plan.machine_names);
  WriteFixed(machines.get(), kResultsInertia, H5T_NATIVE_DOUBLE, H5T_IEEE_F64LE,
             plan.inertia.size(), plan.inertia.data());
  WriteFixed(machines.get(), kResultsTripTime, H5T_NATIVE_DOUBLE, H5T_IEEE_F64LE,
             plan.trip_time.size(), plan.trip_time.data());
  WriteFixed(buses.get(), kResultsBusNumber, H5T_NATIVE_LONG, H5T_STD_I64LE,
             plan.bus_numbers.size(), plan.bus_numbers.data());
  const hsize_t count = plan.machine_names.size();
  for (const NetworkQuantityName& n : kNetworkQuantityNames) {
    const bool bus = IsBusQuantity(n.quantity);
    if (bus && plan.bus_numbers.empty()) continue;
    CreateSampled(n.quantity, bus ? buses.get() : machines.get(), n.dataset,
                  bus ? plan.bus_numbers.size() : count);
  }
  buffer_time.resize(rows);
  buffer_steps.resize(rows);
  // Sample copies into these without resizing, so each sample must have as many machines as the
  // plan has names.
  for (std::vector<double>& v : latest_machine) v.resize(count);
  latest_voltage.resize(plan.bus_numbers.size());
  // Sample walks the times with a single forward index, which needs them in ascending order.
  std::sort(plan.event_times.begin(), plan.event_times.end());
}

// Makes a one-dimensional dataset of length 0 that Extend lengthens. HDF5 allows an unlimited
// dimension only with chunked storage.
H5Dataset NetworkResultsWriter::File::CreateGrowing(hid_t where, const char* name, hid_t type) {
  const hsize_t dims[1] = {0}, max[1] = {H5S_UNLIMITED}, chunk[1] = {rows};
  H5Space space(H5Screate_simple(1, dims, max));
  H5Properties dcpl = Untimed(H5P_DATASET_CREATE);
  H5Pset_chunk(dcpl.get(), 1, chunk);
  const H5Properties dapl = Uncached();
  H5Dataset d(H5Dcreate2(where, name, type, space.get(), H5P_DEFAULT, dcpl.get(), dapl.get()));
  if (!d.valid()) Fail(plan.path, "Cannot write file");
  return d;
}

void NetworkResultsWriter::File::CreateSampled(NetworkQuantity q, hid_t group, const char* name,
                                               hsize_t count) {
  const int k = static_cast<int>(q);
  const hsize_t dims[2] = {0, count}, max[2] = {H5S_UNLIMITED, count};
  // HDF5 refuses a chunk wider than a fixed dimension, so 10 items get chunks 10 wide. With 2000
  // items the width is 512, and each block of rows spans four chunks, the last partly used.
  const hsize_t chunk[2] = {rows, std::clamp<hsize_t>(count, 1, kChunkItems)};
  H5Space space(H5Screate_simple(2, dims, max));
  H5Properties dcpl = Untimed(H5P_DATASET_CREATE);
  H5Pset_chunk(dcpl.get(), 2, chunk);
  const H5Properties dapl = Uncached();
  sampled[k] = H5Dataset(
      H5Dcreate2(group, name, H5T_IEEE_F64LE, space.get(), H5P_DEFAULT, dcpl.get(), dapl.get()));
  if (!sampled[k].valid()) Fail(plan.path, "Cannot write file");
  items[k] = count;
  // Holds one chunk's rows for all the items, even when they spread over several chunks in the
  // file.
  buffer[k].resize(rows * count);
}

// For data known in full and written once. A count of 0 still creates the dataset, with no write,
// so the layout stays complete for a run without events or saved buses.
void NetworkResultsWriter::File::WriteFixed(hid_t where, const char* name, hid_t mem_type,
                                            hid_t file_type, hsize_t count, const void* data) {
  const hsize_t dims[1] = {count};
  H5Space space(H5Screate_simple(1, dims, nullptr));
  const H5Properties dcpl = Untimed(H5P_DATASET_CREATE);
  H5Dataset d(H5Dcreate2(where, name, file_type, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT));
  if (!d.valid() || (count > 0 && H5Dwrite(d.get(), mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0)) {
    Fail(plan.path, "Cannot write file");
  }
}

// Gives every text the slot of the longest one: "G30" and "G2:2" become 4-byte slots, 8 bytes in
// all, the first ending in one null. The length counts bytes, not characters, which matters for
// accented UTF-8 text.
void NetworkResultsWriter::File::WriteTexts(hid_t where, const char* name,
                                            const std::vector<std::string>& texts) {
  std::size_t longest = 1;
  for (const std::string& t : texts) longest = std::max(longest, t.size());
  std::vector<char> packed(texts.size() * longest, '\0');
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::memcpy(packed.data() + k * longest, texts[k].data(), texts[k].size());
  }
  const H5Type type = TextType(longest);
  WriteFixed(where, name, type.get(), type.get(), texts.size(), packed.data());
}

// Puts one sample in the next buffer row, converting angles to degrees and voltages to magnitude
// and angle. With by_node the voltages cover the network's nodes and bus_nodes picks the saved
// ones; without it they are already in the order of bus_numbers, as latest_voltage is.
void NetworkResultsWriter::File::Keep(double t, long step_count, std::span<const double> delta,
                                      std::span<const double> omega, std::span<const double> pe,
                                      std::span<const double> pm,
                                      std::span<const std::complex<double>> voltage, bool by_node) {
  const hsize_t row = buffered;
  buffer_time[row] = t;
  buffer_steps[row] = step_count;
  const std::size_t m = delta.size();
  // Buffers 0 to 5 follow the order of NetworkQuantity. With 10 machines, machine 2 of row 3 lands
  // at 3 * 10 + 2 = 32.
  double* angle = buffer[0].data() + row * m;
  for (std::size_t i = 0; i < m; ++i) angle[i] = delta[i] * kDegrees;
  std::copy(omega.begin(), omega.end(), buffer[1].begin() + row * m);
  std::copy(pe.begin(), pe.end(), buffer[2].begin() + row * m);
  std::copy(pm.begin(), pm.end(), buffer[3].begin() + row * m);
  const std::size_t b = plan.bus_numbers.size();
  // With no saved buses these buffers are empty, and the loop below does not run.
  double* vm = b > 0 ? buffer[4].data() + row * b : nullptr;
  double* va = b > 0 ? buffer[5].data() + row * b : nullptr;
  for (std::size_t i = 0; i < b; ++i) {
    const std::complex<double> v = by_node ? voltage[plan.bus_nodes[i]] : voltage[i];
    vm[i] = std::abs(v);
    // std::arg lies between -pi and pi, so bus angles stay within -180 and 180 degrees. Rotor
    // angles are not wrapped and may pass 360.
    va[i] = std::arg(v) * kDegrees;
  }
  // Flushing as soon as the buffer fills leaves a free row for the next call.
  if (++buffered == rows) Flush();
}

// Appends the buffered rows to one dataset. For rank 1 HDF5 reads only the first entry of each
// array, so columns has no effect there.
void NetworkResultsWriter::File::Extend(hid_t dataset, int rank, hsize_t columns, hid_t mem_type,
                                        const void* data) {
  // With 3276 rows written and 1000 buffered, the dataset grows to 4276 and the new rows start at
  // 3276.
  const hsize_t dims[2] = {written + buffered, columns};
  const hsize_t start[2] = {written, 0}, count[2] = {buffered, columns};
  // The extent grows before the file space is fetched, since H5Dget_space returns a copy of the
  // extent as it is at that moment.
  if (H5Dset_extent(dataset, dims) < 0) Fail(plan.path, "Cannot write file");
  H5Space file_space(H5Dget_space(dataset));
  H5Space memory(H5Screate_simple(rank, count, nullptr));
  if (!file_space.valid() || !memory.valid() ||
      H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dwrite(dataset, mem_type, memory.get(), file_space.get(), H5P_DEFAULT, data) < 0) {
    Fail(plan.path, "Cannot write file");
  }
}

// Appends the same rows to every growing dataset, which keeps their sample counts equal. An empty
// buffer returns at once, as when the last sample kept has just filled a chunk.
void NetworkResultsWriter::File::Flush() {
  if (buffered == 0) return;
  Extend(time.get(), 1, 0, H5T_NATIVE_DOUBLE, buffer_time.data());
  Extend(steps.get(), 1, 0, H5T_NATIVE_LONG, buffer_steps.data());
  for (int k = 0; k < kNetworkQuantities; ++k) {
    if (sampled[k].valid() && items[k] > 0) {
      Extend(sampled[k].get(), 2, items[k], H5T_NATIVE_DOUBLE, buffer[k].data());
    }
  }
  // The counters move only after all the datasets have been extended, because each Extend call
  // works out its position from them.
  written += buffered;
  buffered = 0;
}

void NetworkResultsWriter::File::WriteAttribute(const NetworkAttribute& a) {
  H5Space scalar(H5Screate(H5S_SCALAR));
  // Declared outside the branches because file_type and mem_type only borrow its identifier, which
  // must stay open until the attribute is written.
  H5Type type;
  hid_t file_type = 0, mem_type = 0;
  const void* data = nullptr;
  if (const std::string* text = std::get_if<std::string>(&a.value)) {
    type = TextType(text->size());
    file_type = mem_type = type.get();
    // An empty text still has a type of 1 byte, and the literal's terminator supplies that byte.
    data = text->empty() ? "" : text->data();
  } else if (const long* whole = std::get_if<long>(&a.value)) {
    file_type = H5T_STD_I64LE;
    mem_type = H5T_NATIVE_LONG;
    data = whole;
  } else {
    file_type = H5T_IEEE_F64LE;
    mem_type = H5T_NATIVE_DOUBLE;
    data = &std::get<double>(a.value);
  }
  // HDF5 refuses to create an attribute that already exists, so a repeated name ends in a failure
  // and does not replace the earlier value.
  H5Attribute attribute(
      H5Acreate2(file.get(), a.name.c_str(), file_type, scalar.get(), H5P_DEFAULT, H5P_DEFAULT));
  if (!attribute.valid() || H5Awrite(attribute.get(), mem_type, data) < 0) {
    Fail(plan.path, "Cannot write file", "attribute " + a.name);
  }
}

// Drops an unfinished file. It closes the objects inside the file before the file itself, and only
// then removes it. Clearing the name makes a second call harmless, and a finished writer is left
// alone.
void NetworkResultsWriter::File::Discard() {
  if (finished || temporary.empty()) return;
  for (H5Dataset& d : sampled) d.Reset();
  time.Reset();
  steps.Reset();
  machines.Reset();
  buses.Reset();
  file.Reset();
  std::remove(temporary.c_str());
  temporary.clear();
}

NetworkResultsWriter::NetworkResultsWriter(NetworkResultsPlan plan)
    : file_(std::make_unique<File>()) {
  file_->plan = std::move(plan);
  try {
    file_->Open();
  } catch (...) {
    // A constructor that throws never has its destructor run, so the temporary file has to be
    // removed here.
    file_->Discard();
    throw;
  }
}

NetworkResultsWriter::~NetworkResultsWriter() { file_->Discard(); }

// Keeps a sample on every save_every-th step and the first sample at or after each event. With
// save_every 10, steps 0, 10 and 20 are kept, and an event at 0.105 s also keeps the sample at
// 0.11 s if the one before was at 0.10 s. save_every must not be 0, as it divides the step count.
bool NetworkResultsWriter::Sample(const SparseSample& s) {
  File& f = *file_;
  bool keep = s.steps % f.plan.save_every == 0;
  const std::vector<double>& events = f.plan.event_times;
  // One sample may pass several events; the loop consumes them all and the sample is still stored
  // once.
  while (f.next_event < events.size() && events[f.next_event] <= s.time) {
    keep = true;
    ++f.next_event;
  }
  if (keep) {
    // A kept sample is newer than the held one, which Finish must then not write after it.
    f.latest_pending = false;
    f.Keep(s.time, s.steps, s.delta, s.omega, s.pe, s.pm, s.voltage, true);
    return true;
  }
  // Held until the next one: the run's last sample is always kept.
  f.latest_pending = true;
  f.latest_time = s.time;
  f.latest_steps = s.steps;
  std::copy(s.delta.begin(), s.delta.end(), f.latest_machine[0].begin());
  std::copy(s.omega.begin(), s.omega.end(), f.latest_machine[1].begin());
  std::copy(s.pe.begin(), s.pe.end(), f.latest_machine[2].begin());
  std::copy(s.pm.begin(), s.pm.end(), f.latest_machine[3].begin());
  // Picks the saved buses' voltages now, in the order of bus_numbers, which is why Finish passes
  // by_node as false.
  for (std::size_t i = 0; i < f.latest_voltage.size(); ++i) {
    f.latest_voltage[i] = s.voltage[f.plan.bus_nodes[i]];
  }
  return true;
}

// When this is false, neither Sample nor Keep reads an element of the sample's voltages.
bool NetworkResultsWriter::WantsBusVoltages() const { return !file_->plan.bus_numbers.empty(); }

// Completes the file in an order that matters: the held sample, the partly filled buffer, events,
// attributes, close, rename. A failure at any step throws with finished still false, so the
// destructor removes the temporary file.
void NetworkResultsWriter::Finish(const std::vector<NetworkAttribute>& attributes) {
  File& f = *file_;
  if (f.latest_pending) {
    f.latest_pending = false;
    f.Keep(f.latest_time, f.latest_steps, f.latest_machine[0], f.latest_machine[1],
           f.latest_machine[2], f.latest_machine[3], f.latest_voltage, false);
  }
  f.Flush();
  {
    const H5Properties gcpl = Untimed(H5P_GROUP_CREATE);
    H5Group events(
        H5Gcreate2(f.file.get(), kResultsEvents, H5P_DEFAULT, gcpl.get(), H5P_DEFAULT));
    if (!events.valid()) Fail(f.plan.path, "Cannot write file");
    std::vector<double> times;
    std::vector<std::string> kinds, texts;
    // The events keep the plan's order. Only event_times, used for choosing samples, was sorted.
    for (const NetworkResultEvent& e : f.plan.events) {
      times.push_back(e.time);
      kinds.push_back(e.kind);
      texts.push_back(e.description);
    }
    f.WriteFixed(events.get(), kResultsEventTime, H5T_NATIVE_DOUBLE, H5T_IEEE_F64LE,
                 times.size(), times.data());
    f.WriteTexts(events.get(), kResultsEventKind, kinds);
    f.WriteTexts(events.get(), kResultsEventText, texts);
  }
  // These three come from the writer itself, so the caller's list must not contain them: a second
  // creation under the same name fails.
  f.WriteAttribute({kAttributeFormat, std::string(kNetworkResultsFormat)});
  f.WriteAttribute({kAttributeVersion, kNetworkResultsVersion});
  f.WriteAttribute({kAttributeSaveEvery, f.plan.save_every});
  for (const NetworkAttribute& a : attributes) f.WriteAttribute(a);
  // By default HDF5 delays the real closing of a file while objects in it are open. Closing them
  // first lets the file's own Reset report a failed final write.
  for (H5Dataset& d : f.sampled) d.Reset();
  f.time.Reset();
  f.steps.Reset();
  f.machines.Reset();
  f.buses.Reset();
  if (!f.file.Reset()) Fail(f.plan.path, "Cannot write file");
  // rename puts the new file in place of an earlier one of that name in a single step, so a reader
  // finds either the old file or the complete new one.
  if (std::rename(f.temporary.c_str(), f.plan.path.c_str()) != 0) {
    Fail(f.plan.path, "Cannot write file", std::strerror(errno));
  }
  // Set only after the rename, so that Discard no longer acts on the file.
  f.finished = true;
}

// Counts rows in the file and in the buffer but not a held sample, so Finish may raise it by one.
long NetworkResultsWriter::samples_written() const {
  return static_cast<long>(file_->written + file_->buffered);
}

const std::string& NetworkResultsWriter::temporary_path() const { return file_->temporary; }

}  // namespace kirvo
