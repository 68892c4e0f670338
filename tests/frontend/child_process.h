// Runs the built kirvo as a child process with its standard streams set up
// by the test (a pipe whose reader is gone, a pipe held open by the test),
// for the end-to-end tests that a shell command line cannot set up
// deterministically.  The child starts with the default action for every
// signal, as from a shell.
#ifndef KIRVO_TESTS_DRIVER_CHILD_PROCESS_H_
#define KIRVO_TESTS_DRIVER_CHILD_PROCESS_H_

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace kirvo::testing {

// Starts kirvo with args in folder.  Standard input is in_fd (or
// /dev/null when -1), standard output out_fd (or .kirvo-out when -1),
// standard error err_fd (or the file .kirvo-err when -1).  Returns the
// child's process id.
inline pid_t StartKirvo(const ScratchFolder& folder, const std::vector<std::string>& args,
                        int in_fd = -1, int out_fd = -1, int err_fd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = in_fd >= 0 ? in_fd : ::open("/dev/null", O_RDONLY);
  const int out = out_fd >= 0 ? out_fd : ::open(".kirvo-out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err =
      err_fd >= 0 ? err_fd : ::open(".kirvo-err", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<char*> argv;
  std::string program = KIRVO_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Waits for the child; its exit status, or 1000 + the signal that killed it
// (a shell would say 128 + the signal, which a clean exit can also give).
inline int WaitKirvo(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 1000 + WTERMSIG(raw);
  return -1;
}

}  // namespace kirvo::testing

#endif  // KIRVO_TESTS_DRIVER_CHILD_PROCESS_H_
