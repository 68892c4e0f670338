// The reader of NAME.h5 (network_results.h), for plot and export.
//
// Opening checks the whole file before anything is read from it: an HDF5
// file that opens (a file cut short does not), the format attribute and
// version, every dataset of the layout with its rank, type and size (the
// samples' count the same in every sampled dataset, the machines' and
// buses' counts the same in their names and their curves), stored
// uncompressed and whole (its bytes in the file, so that what is read is
// bounded by the file's own size), the times finite and in order, the
// attributes the commands use.  A file that fails one check is refused
// (StudyStopped, kRefused) naming the file and what is wrong with it; a
// file that cannot be opened for reading at all is an IoFailure.
//
// The small parts (names, times, events, attributes) are read at opening;
// the sampled quantities are read on demand, a block of samples or one
// machine's or bus's curve at a time, so that a command keeps only what it
// uses.
#ifndef KIRVO_SPARSE_NETWORK_RESULTS_READER_H_
#define KIRVO_SPARSE_NETWORK_RESULTS_READER_H_

#include <memory>
#include <string>
#include <vector>

#include "sparse/network_results.h"

namespace kirvo {

class NetworkResultsReader {
 public:
  explicit NetworkResultsReader(const std::string& path);
  ~NetworkResultsReader();
  NetworkResultsReader(const NetworkResultsReader&) = delete;
  NetworkResultsReader& operator=(const NetworkResultsReader&) = delete;

  const std::string& path() const;
  std::size_t samples() const;
  const std::vector<double>& times() const;
  const std::vector<std::string>& machine_names() const;
  const std::vector<double>& inertia() const;  // per machine, s
  const std::vector<double>& trip_time() const;  // per machine, s
  const std::vector<long>& bus_numbers() const;
  const std::vector<NetworkResultEvent>& events() const;
  // The items of a quantity: machines, or saved buses.
  std::size_t items(NetworkQuantity quantity) const;

  // A root attribute; "" / 0 when the file has none of that name or of
  // another type.
  std::string Text(const char* name) const;
  double Number(const char* name) const;
  long Whole(const char* name) const;

  // Samples first .. first + count - 1 of the quantity, row-major
  // [sample][item], into out (resized).
  void ReadRows(NetworkQuantity quantity, std::size_t first, std::size_t count,
                std::vector<double>& out) const;
  // One item's values over every sample, into out (resized).
  void ReadCurve(NetworkQuantity quantity, std::size_t item, std::vector<double>& out) const;

 private:
  struct File;
  std::unique_ptr<File> file_;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_NETWORK_RESULTS_READER_H_
