// Runs one program as a user would, its standard input from a file and its
// standard output to /dev/null, in the current folder, and prints the wall
// seconds from fork to the end of the child and its exit status.  Finer than
// /usr/bin/time's hundredths for the short cases.
//
// Usage: timed_run INPUT_FILE PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: timed_run INPUT_FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    const int in = ::open(argv[1], O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return 2;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %d\n", seconds, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}
