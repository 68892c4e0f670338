// The writer of NAME.h5 (network_results.h), a sample sink of the sparse
// engine: it keeps one sample every `save_every` steps, the first sample
// at or after each event instant (the powers after the change) and the
// run's last sample, buffers them a chunk at a time and extends the
// datasets by each full chunk, so that its memory is one chunk whatever
// the run's length.
//
// The file is written under a temporary name of its own in the same
// folder (NAME.h5.XXXXXX, never a file that is already there) and takes
// its name at Finish, once the attributes are written and the file closed:
// a run that is killed or fails leaves no NAME.h5 that a reader would take
// as complete, and a writer destroyed before Finish removes its temporary
// file.  An old NAME.h5 stays as it was until the rename.
//
// Failures: IoFailure naming the file ("Cannot open file", "Cannot write
// file").
#ifndef KIRVO_SPARSE_NETWORK_RESULTS_WRITER_H_
#define KIRVO_SPARSE_NETWORK_RESULTS_WRITER_H_

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "sparse/network_results.h"
#include "sparse/sparse_study.h"

namespace kirvo {

struct NetworkResultsPlan {
  std::string path;                        // NAME.h5
  std::vector<std::string> machine_names;  // per machine of the run
  std::vector<double> inertia;             // per machine, H on the system base, s
  std::vector<double> trip_time;           // per machine, its trip, or past the end
  std::vector<long> bus_numbers;           // the buses saved
  std::vector<int> bus_nodes;              // per saved bus, its node in the sample's voltages
  long save_every = 1;                     // steps between two samples kept
  long samples_hint = 0;                   // about how many the run keeps; 0: unknown
  std::vector<double> event_times;         // the instants whose first sample is kept
  std::vector<NetworkResultEvent> events;  // the events as simulated
};

class NetworkResultsWriter : public SparseSampleSink {
 public:
  explicit NetworkResultsWriter(NetworkResultsPlan plan);
  ~NetworkResultsWriter() override;
  NetworkResultsWriter(const NetworkResultsWriter&) = delete;
  NetworkResultsWriter& operator=(const NetworkResultsWriter&) = delete;

  bool Sample(const SparseSample& sample) override;
  // Only when buses are saved.
  bool WantsBusVoltages() const override;

  // Writes what is buffered (the last sample included), the events and the
  // attributes, closes the file and gives it its name.
  void Finish(const std::vector<NetworkAttribute>& attributes);

  long samples_written() const;
  const std::string& temporary_path() const;

 private:
  struct File;
  std::unique_ptr<File> file_;
};

}  // namespace kirvo

#endif  // KIRVO_SPARSE_NETWORK_RESULTS_WRITER_H_
