#include "frontend/screen_processes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "frontend/run_signals.h"
#include "frontend/screen_search.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

#if KIRVO_MPI
#include <mpi.h>
#endif

namespace kirvo {
namespace {

// A launcher's count of processes from its variable; 0 when absent or not
// a count.
int CountOf(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *end == '\0' && n > 0 && n < (1L << 30) ? static_cast<int>(n) : 0;
}

// Runs the tasks on this process's pool alone.
void SpreadHere(const SpreadWork& work) {
  RunOnThreadPool(work.tasks, work.jobs, [&](std::size_t i) {
    if (!work.run(i)) return false;
    work.finished();
    return true;
  });
}

}  // namespace

int LauncherProcesses() {
  for (const char* variable : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
    if (const int n = CountOf(variable); n > 0) return n;
  }
  return 0;
}

InputsToWorkers::~InputsToWorkers() {
  if (shared_) return;
  try {
    processes_.ShareInputs(nullptr);
  } catch (...) {
    // The workers cannot be told; the job ends with this process.
  }
}

void InputsToWorkers::Share(const std::vector<std::string>& inputs) {
  shared_ = true;
  processes_.ShareInputs(&inputs);
}

void RefuseCopiesWithoutMpi(bool with_mpi) {
  if (const int n = LauncherProcesses(); n > 1 && !with_mpi) {
    throw UsageError("este kirvo se construyo sin MPI y fue iniciado como uno de " +
                     std::to_string(n) +
                     " procesos (mpirun): cada uno cribaria el caso entero y escribiria los "
                     "mismos archivos; ejecute kirvo screen sin mpirun (--jobs N usa N hilos) "
                     "o construya kirvo con libopenmpi-dev");
  }
}

ExitStatus ScreenProcesses::Finish(ExitStatus status) {
  if (count_ > 1 && status != kExitNormal && (!writer() || unfinished_)) Abort(status);
  return status;
}

#if !KIRVO_MPI

bool BuiltWithMpi() { return false; }

ScreenProcesses::~ScreenProcesses() = default;

void ScreenProcesses::Join() { RefuseCopiesWithoutMpi(false); }

std::optional<std::vector<std::string>> ScreenProcesses::ShareInputs(
    const std::vector<std::string>* inputs) {
  if (inputs == nullptr) return std::nullopt;
  return *inputs;
}

void ScreenProcesses::Spread(const SpreadWork& work) { SpreadHere(work); }

void ScreenProcesses::Abort(int status) { std::_Exit(status); }

void ScreenProcesses::SpreadAsWriter(const SpreadWork&) {}
void ScreenProcesses::SpreadAsWorker(const SpreadWork&) {}

#else

namespace {

// The messages of a spread.  A worker asks for its first tasks (one per
// thread) and sends each outcome, which also asks for the next task; the
// writer answers each with a task index or, once none is left and the
// worker holds none, with kDone.
enum Tag : int {
  kAsk = 1,      // worker -> writer: int64 count of threads
  kOutcome = 2,  // worker -> writer: int64 index, then the outcome's bytes
  kTask = 3,     // writer -> worker: int64 index
  kDone = 4,     // writer -> worker: nothing more
};

// How long a process that waits for a message sleeps between looks, so
// that it notices a signal and its own threads' work.
constexpr auto kPoll = std::chrono::microseconds(200);

std::string MpiErrorText(int code) {
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  if (MPI_Error_string(code, text, &length) != MPI_SUCCESS) return "error " + std::to_string(code);
  return std::string(text, static_cast<std::size_t>(length));
}

// An MPI call that failed: the job cannot go on.
void Check(int code, const std::string& what) {
  if (code != MPI_SUCCESS) {
    throw IoFailure::AtPosition({}, 0, 0,
                                "fallo la comunicacion MPI (" + what + "): " + MpiErrorText(code));
  }
}

void Put64(std::string& bytes, std::int64_t value) {
  char b[8];
  std::memcpy(b, &value, 8);
  bytes.append(b, 8);
}

std::int64_t Get64(const std::string& bytes) {
  std::int64_t value = 0;
  std::memcpy(&value, bytes.data(), 8);
  return value;
}

void Send(const std::string& bytes, int to, int tag) {
  Check(MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD),
        "envio al proceso " + std::to_string(to));
}

struct Message {
  int from = 0;
  int tag = 0;
  std::string bytes;
};

// The next message from `from` (MPI_ANY_SOURCE for any), if one has come.
std::optional<Message> Receive(int from) {
  int arrived = 0;
  MPI_Status status;
  Check(MPI_Iprobe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status), "espera de mensajes");
  if (!arrived) return std::nullopt;
  int size = 0;
  Check(MPI_Get_count(&status, MPI_BYTE, &size), "tamano de un mensaje");
  Message m;
  m.from = status.MPI_SOURCE;
  m.tag = status.MPI_TAG;
  m.bytes.resize(static_cast<std::size_t>(size));
  Check(MPI_Recv(m.bytes.data(), size, MPI_BYTE, m.from, m.tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE),
        "recepcion del proceso " + std::to_string(m.from));
  return m;
}

IoFailure Garbled(int from) {
  return IoFailure::AtPosition({}, 0, 0,
                               "mensaje MPI incomprensible del proceso " + std::to_string(from));
}

// The pool of this process, run on a thread of its own so that the calling
// thread stays free for the messages (the only one that makes MPI calls).
class PoolThread {
 public:
  PoolThread(std::size_t tasks, int jobs, std::function<bool(std::size_t)> task)
      : thread_([this, tasks, jobs, task = std::move(task)] {
          try {
            RunOnThreadPool(tasks, jobs, task);
          } catch (...) {
            failure_ = std::current_exception();
          }
          done_.store(true);
        }) {}
  ~PoolThread() { Join(); }
  bool done() const { return done_.load(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // After Join: a thread that could not be started.
  void RethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::atomic<bool> done_{false};
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is in place
};

}  // namespace

bool BuiltWithMpi() { return true; }

ScreenProcesses::~ScreenProcesses() {
  if (joined_) MPI_Finalize();
}

void ScreenProcesses::Join() {
  if (LauncherProcesses() == 0) return;
  int provided = 0;
  if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
    throw IoFailure::AtPosition({}, 0, 0, "no se pudo unir al trabajo MPI");
  }
  joined_ = true;
  // Failures come back as codes, and end the job by Abort once reported.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  if (provided < MPI_THREAD_FUNNELED) {
    throw IoFailure::AtPosition({}, 0, 0,
                                "la biblioteca MPI no admite hilos junto al hilo principal");
  }
  Check(MPI_Comm_rank(MPI_COMM_WORLD, &rank_), "rango del proceso");
  Check(MPI_Comm_size(MPI_COMM_WORLD, &count_), "tamano del trabajo");
  MPI_Comm host;
  Check(MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &host),
        "procesos del nodo");
  const int counted = MPI_Comm_size(host, &host_count_);
  MPI_Comm_free(&host);
  Check(counted, "procesos del nodo");
}

std::optional<std::vector<std::string>> ScreenProcesses::ShareInputs(
    const std::vector<std::string>* inputs) {
  if (count_ == 1) {
    if (inputs == nullptr) return std::nullopt;
    return *inputs;
  }
  // A count (-1: stopped), then each input's length and bytes.
  std::int64_t n = writer() ? (inputs ? static_cast<std::int64_t>(inputs->size()) : -1) : 0;
  Check(MPI_Bcast(&n, 1, MPI_INT64_T, 0, MPI_COMM_WORLD), "envio de los datos del caso");
  if (n < 0) return std::nullopt;
  std::vector<std::string> shared(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < shared.size(); ++i) {
    if (writer()) shared[i] = (*inputs)[i];
    std::int64_t size = static_cast<std::int64_t>(shared[i].size());
    Check(MPI_Bcast(&size, 1, MPI_INT64_T, 0, MPI_COMM_WORLD), "envio de los datos del caso");
    shared[i].resize(static_cast<std::size_t>(size));
    // In pieces that an int counts.
    for (std::int64_t at = 0; at < size; at += 1 << 30) {
      const int piece = static_cast<int>(std::min<std::int64_t>(size - at, 1 << 30));
      Check(MPI_Bcast(shared[i].data() + at, piece, MPI_BYTE, 0, MPI_COMM_WORLD),
            "envio de los datos del caso");
    }
  }
  return shared;
}

void ScreenProcesses::Spread(const SpreadWork& work) {
  if (count_ == 1) {
    SpreadHere(work);
    return;
  }
  unfinished_ = true;
  if (writer()) {
    SpreadAsWriter(work);
  } else {
    SpreadAsWorker(work);
  }
  unfinished_ = false;
}

void ScreenProcesses::SpreadAsWriter(const SpreadWork& work) {
  std::atomic<std::size_t> next{0};
  auto take = [&]() -> std::optional<std::size_t> {
    const std::size_t i = next.fetch_add(1);
    if (i >= work.tasks) return std::nullopt;
    return i;
  };
  // The writer's own threads take tasks from the same count.
  PoolThread pool(work.tasks, work.jobs, [&](std::size_t) {
    const std::optional<std::size_t> i = take();
    if (!i || !work.run(*i)) return false;
    work.finished();
    return true;
  });
  // Whatever ends the dealing, the writer's threads take no more tasks.
  struct StopPool {
    std::atomic<std::size_t>& next;
    std::size_t tasks;
    PoolThread& pool;
    ~StopPool() {
      next.store(tasks);
      pool.Join();
    }
  } stop{next, work.tasks, pool};

  std::vector<int> held(static_cast<std::size_t>(count_), 0);  // tasks each worker holds
  std::vector<bool> done(static_cast<std::size_t>(count_), false);
  int workers_done = 0;
  auto deal = [&](int w) {
    if (done[w]) return;
    if (const std::optional<std::size_t> i = take()) {
      std::string bytes;
      Put64(bytes, static_cast<std::int64_t>(*i));
      Send(bytes, w, kTask);
      ++held[w];
    } else if (held[w] == 0) {
      Send({}, w, kDone);
      done[w] = true;
      ++workers_done;
    }
  };
  while (workers_done < count_ - 1) {
    StopIfInterrupted();
    if (pool.done()) {
      pool.Join();
      pool.RethrowFailure();
    }
    std::optional<Message> m = Receive(MPI_ANY_SOURCE);
    if (!m) {
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    if (m->from <= 0 || m->from >= count_ || done[m->from] || m->bytes.size() < 8) {
      throw Garbled(m->from);
    }
    const std::int64_t value = Get64(m->bytes);
    if (m->tag == kAsk) {
      if (value < 1 || value > (1 << 20)) throw Garbled(m->from);
      for (std::int64_t k = 0; k < value; ++k) deal(m->from);
    } else if (m->tag == kOutcome) {
      if (value < 0 || static_cast<std::uint64_t>(value) >= work.tasks || held[m->from] == 0) {
        throw Garbled(m->from);
      }
      try {
        work.decode(static_cast<std::size_t>(value), std::string_view(m->bytes).substr(8));
      } catch (const std::exception&) {
        throw Garbled(m->from);
      }
      --held[m->from];
      work.finished();
      deal(m->from);
    } else {
      throw Garbled(m->from);
    }
  }
  // Every task was dealt and came back; the writer's threads finish theirs.
  pool.Join();
  pool.RethrowFailure();
  StopIfInterrupted();
}

void ScreenProcesses::SpreadAsWorker(const SpreadWork& work) {
  // The tasks the writer dealt to this process, and the outcomes to send.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::size_t> tasks;
  bool closed = false;  // no task will come
  std::deque<std::pair<std::size_t, std::string>> outcomes;

  auto close = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    changed.notify_all();
  };
  // The pool's threads end only when the writer says it has no more tasks
  // (or on a failure): never by counting, even if every task came here.
  const std::size_t threads = PoolThreads(work.tasks, work.jobs);
  constexpr std::size_t kUncounted = std::numeric_limits<std::size_t>::max() / 2;
  PoolThread pool(kUncounted, static_cast<int>(threads), [&](std::size_t) {
    std::size_t i;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return closed || !tasks.empty(); });
      if (tasks.empty()) return false;
      i = tasks.front();
      tasks.pop_front();
    }
    if (!work.run(i)) return false;
    std::string bytes;
    Put64(bytes, static_cast<std::int64_t>(i));
    bytes += work.encode(i);
    std::lock_guard<std::mutex> lock(mutex);
    outcomes.emplace_back(i, std::move(bytes));
    changed.notify_all();
    return true;
  });
  struct StopPool {
    std::function<void()> close;
    PoolThread& pool;
    ~StopPool() {
      close();
      pool.Join();
    }
  } stop{close, pool};

  std::string ask;
  Put64(ask, static_cast<std::int64_t>(threads));
  Send(ask, 0, kAsk);
  bool writer_done = false;
  for (;;) {
    if (InterruptSignal() != 0) break;
    while (std::optional<Message> m = Receive(0)) {
      if (m->tag == kDone) {
        writer_done = true;
        close();
      } else if (m->tag == kTask && m->bytes.size() == 8 && Get64(m->bytes) >= 0 &&
                 static_cast<std::uint64_t>(Get64(m->bytes)) < work.tasks) {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(static_cast<std::size_t>(Get64(m->bytes)));
        changed.notify_all();
      } else {
        throw Garbled(0);
      }
    }
    std::deque<std::pair<std::size_t, std::string>> ready;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, kPoll, [&] { return !outcomes.empty(); });
      ready.swap(outcomes);
    }
    for (const auto& [index, bytes] : ready) Send(bytes, 0, kOutcome);
    // The pool ends once the writer said done (or a thread stopped on a
    // signal or could not start); every outcome has then been sent.
    if (pool.done() && ready.empty()) {
      std::lock_guard<std::mutex> lock(mutex);
      if (outcomes.empty()) break;
    }
  }
  close();
  pool.Join();
  pool.RethrowFailure();
  StopIfInterrupted();
  if (!writer_done) throw IoFailure::AtPosition({}, 0, 0, "el proceso 0 dejo de repartir tareas");
}

void ScreenProcesses::Abort(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  MPI_Abort(MPI_COMM_WORLD, status);
  std::_Exit(status);
}

#endif

}  // namespace kirvo
