// The processes a screening runs on: this one alone, or the processes of an
// MPI job (`mpirun -np N kirvo screen ...`) on one host or many.
//
// In a job, process 0 (the writer) reads the inputs and sends their text to
// the others (the workers), so a worker needs no file of its own and a
// host needs no copy of the case; every process then makes the same list
// of tasks from the same text.  The writer deals the tasks out by index as
// workers ask for them (no split fixed in advance, so a slow host takes
// fewer), each worker keeping one task in hand per thread; a worker sends
// each outcome back as bytes and the writer, which also works on its own
// threads, keeps every outcome by index and alone writes the outputs.  The
// outputs are then those of one process on one thread, byte for byte.
//
// A worker that fails or dies ends the whole job with a failure status
// before the writer has written anything (its outputs are written whole at
// the end): the launcher ends the others when a process dies, and a
// failure seen by a process of its own ends the job by Abort.
//
// A build without MPI refuses to run when the environment says that a
// launcher started several copies of it, instead of running them all.
#ifndef KIRVO_FRONTEND_SCREEN_PROCESSES_H_
#define KIRVO_FRONTEND_SCREEN_PROCESSES_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

namespace kirvo {

// The number of processes an MPI launcher says it started (Open MPI's
// OMPI_COMM_WORLD_SIZE, the PMI launchers' PMI_SIZE), or 0 when none did.
int LauncherProcesses();

// True when this build can join an MPI job.
bool BuiltWithMpi();

// A UsageError when a launcher started this process as one of several and
// the build cannot join their job (with_mpi false): each copy would screen
// the whole case and write the same files.
void RefuseCopiesWithoutMpi(bool with_mpi);

// What Spread runs.  run(i) does task i in this process and keeps its
// outcome (false: stop, after an interruption); on a worker encode(i) then
// gives that outcome as bytes, which the writer hands to decode(i, bytes).
// finished() is called on the writer once per outcome kept, its own or a
// worker's, from any thread.
struct SpreadWork {
  std::size_t tasks = 0;
  int jobs = 1;  // threads per process
  std::function<bool(std::size_t)> run;
  std::function<std::string(std::size_t)> encode;
  std::function<void(std::size_t, std::string_view)> decode;
  std::function<void()> finished;
};

class ScreenProcesses {
 public:
  ScreenProcesses() = default;
  ScreenProcesses(const ScreenProcesses&) = delete;
  ScreenProcesses& operator=(const ScreenProcesses&) = delete;
  ~ScreenProcesses();  // leaves the job

  // Joins the job when a launcher started this process; a UsageError in a
  // build without MPI started as one of several processes; an IoFailure
  // when the job cannot be joined.
  void Join();

  int rank() const { return rank_; }
  int count() const { return count_; }
  bool writer() const { return rank_ == 0; }
  // The processes of the job on this process's host (this one among them),
  // whose cores are free once the work is spread.
  int host_count() const { return host_count_; }

  // The writer sends inputs (or, with nullptr, word that it stopped before
  // the work) to every worker; a worker receives them (nullopt: the writer
  // stopped).  Once in a job, by every process.
  std::optional<std::vector<std::string>> ShareInputs(const std::vector<std::string>* inputs);

  // Runs every task once over the processes of the job and their threads
  // (above).  Throws RunInterrupted on a signal, IoFailure when a thread
  // cannot be started or a worker cannot be heard from.
  void Spread(const SpreadWork& work);

  // True once Spread began in a job and did not end normally: the job must
  // then be ended with Abort.
  bool unfinished() const { return unfinished_; }

  // Ends every process of the job with status.
  [[noreturn]] void Abort(int status);

  // The command's status, after which a process that failed once the work
  // was shared out ends the whole job (Abort): a worker cannot give back
  // its tasks, and the writer's workers would wait.
  ExitStatus Finish(ExitStatus status);

 private:
  void SpreadAsWriter(const SpreadWork& work);
  void SpreadAsWorker(const SpreadWork& work);

  bool joined_ = false;
  bool unfinished_ = false;
  int rank_ = 0;
  int count_ = 1;
  int host_count_ = 1;
};

// The writer's end of ShareInputs on every way out of its preparation: the
// texts once they are read (Share), else, when it is destroyed first, word
// that there will be no work, so that the workers end instead of waiting.
class InputsToWorkers {
 public:
  explicit InputsToWorkers(ScreenProcesses& processes) : processes_(processes) {}
  InputsToWorkers(const InputsToWorkers&) = delete;
  InputsToWorkers& operator=(const InputsToWorkers&) = delete;
  ~InputsToWorkers();
  void Share(const std::vector<std::string>& inputs);

 private:
  ScreenProcesses& processes_;
  bool shared_ = false;
};

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREEN_PROCESSES_H_
