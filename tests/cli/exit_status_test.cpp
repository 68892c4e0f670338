// How a command ended, mapped to its status and its one form on standard
// error.
#include "cli/exit_status.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace kirvo {
namespace {

TEST(RunToExitStatus, RunningOutOfMemoryIsAFailureOfStatusOneNotAUsageError) {
  for (const char* command : {"screen", ""}) {
    ::testing::internal::CaptureStderr();
    // The return type is spelled out because a body that only throws would deduce void, which does
    // not convert to ExitStatus.
    const ExitStatus status = RunToExitStatus(command, []() -> ExitStatus {
      throw std::bad_alloc();
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kExitIoFailure);
    // Equality over the whole capture also proves that no "(vea kirvo ... --help)" hint follows,
    // as it does for a usage error.
    EXPECT_EQ(err, MessageHead(command) + "memoria insuficiente\n");
  }
}

TEST(RunToExitStatus, EachOtherEndKeepsItsStatus) {
  ::testing::internal::CaptureStderr();
  // A returned status passes through unchanged; the two throwing calls below share this capture.
  EXPECT_EQ(RunToExitStatus("plot", [] { return kExitUnstable; }), kExitUnstable);
  EXPECT_EQ(RunToExitStatus("plot", []() -> ExitStatus { throw UsageError("mal"); }), kExitUsage);
  EXPECT_EQ(RunToExitStatus("plot", []() -> ExitStatus { throw IoFailure("f", 0, "r"); }),
            kExitIoFailure);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Searched for rather than compared whole, since err may also hold the IoFailure message.
  EXPECT_NE(err.find("kirvo plot: mal (vea kirvo plot --help)"), std::string::npos) << err;
}

}  // namespace
}  // namespace kirvo
