// `kirvo run NETWORK --events FILE.csv` end to end: the shipped events file
// gives the run of the event options it stands for, byte for byte, and the
// command refuses what does not go with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "frontend/program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// The constants below are built from this one, and namespace-scope objects of one source file are
// initialized in the order they are written, so it has to stay first.
const fs::path kMatpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";
const std::string kCase9 = "'" + (kMatpower / "case9.m").string() + "'";
// Starts with a space so that it can be appended straight to the network's path. The single quotes
// keep a path with spaces as one argument.
const std::string kTable9 = " --machines '" + (kMatpower / "case9_machines.csv").string() + "'";
const std::string kEventsFile = (kMatpower / "case9_events.csv").string();

TEST(NetworkEventsRun, TheExampleFileGivesTheSameSummaryAndResultsAsItsOptions) {
  // Both runs write a case9.h5, so each needs its own folder for the two to be compared.
  ScratchFolder by_options, by_file;
  // The options its comment lines give.
  const ProgramResult options = RunKirvo(
      by_options, nullptr,
      "run " + kCase9 + kTable9 +
          " --fault 7 --fault-time 0.1 --clear 0.183 --open 7-8 --reclose 7-8@0.6"
          " --trip-generator 3@1 --end 2");
  const ProgramResult file =
      RunKirvo(by_file, nullptr, "run " + kCase9 + kTable9 + " --events '" + kEventsFile + "' --end 2");
  // Checked before the outputs, since two runs failing alike would also print the same.
  ASSERT_EQ(options.status, 0) << options.err;
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.err, "");
  EXPECT_EQ(file.out, options.out);
  // Every kind of the file is in the run.
  for (const char* line : {"t = 0.100 s: falla trifasica en la barra 7\n",
                           "t = 0.183 s: se despeja la falla de la barra 7\n",
                           "t = 0.183 s: se abre la rama 7-8 (circuito 1)\n",
                           "t = 0.600 s: se cierra la rama 7-8 (circuito 1)\n",
                           "t = 1.000 s: sale de servicio el generador G3\n"}) {
    // Equal outputs alone would not show an event that both runs had dropped.
    EXPECT_NE(file.out.find(line), std::string::npos) << line << file.out;
  }
  ASSERT_EQ(by_file.Files(), std::set<std::string>{"case9.h5"});
  const std::string bytes = ReadFile(by_file / "case9.h5");
  // Keeps the comparison below from passing on two empty files.
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes, ReadFile(by_options / "case9.h5"));
}

TEST(NetworkEventsRun, AnEventOptionBesideTheFileIsABadCommandLine) {
  ScratchFolder folder;
  // A well-formed file, so the refusal can come only from the option beside it.
  WriteFile(folder / "ev.csv", "time,kind,element,r,x\n0.1,fault,8,,\n");
  for (const char* option : {" --fault 8", " --fault-time 0.2", " --clear 0.2", " --open 8-9",
                             " --reclose 8-9@0.5", " --trip-generator 3@1", " --fault-r 0.1",
                             " --fault-x 0.1"}) {
    // Cuts the option's name out of the text: in " --fault 8" the second space is at 8, so the 7
    // characters from 1 on give "--fault".
    const std::string name = std::string(option).substr(1, std::string(option).find(' ', 1) - 1);
    const ProgramResult r =
        RunKirvo(folder, nullptr, "run " + kCase9 + kTable9 + " --events ev.csv" + option);
    EXPECT_EQ(r.status, 3) << option << r.err;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(r.err.rfind("kirvo run: --events y " + name + " se excluyen: los eventos van en ev.csv", 0),
              0u)
        << r.err;
  }
  // The searches place their own events.
  for (const char* command : {"cct ", "screen "}) {
    // cct gets a fault bus so that the lack of one cannot be what is refused.
    const std::string fault = command == std::string("cct ") ? " --fault 8" : "";
    const ProgramResult r =
        RunKirvo(folder, nullptr, command + kCase9 + kTable9 + fault + " --events ev.csv");
    EXPECT_EQ(r.status, 3) << command << r.err;
    EXPECT_NE(r.err.find("--events no se usa con kirvo "), std::string::npos) << r.err;
  }
}

TEST(NetworkEventsRun, ABadFileFailsNamingItsLineAndLeavesNoResults) {
  ScratchFolder folder;
  WriteFile(folder / "ev.csv", "time,kind,element,r,x\n0.1,fault,8,,\n0.2,despeje,8,,\n");
  const ProgramResult bad =
      RunKirvo(folder, nullptr, "run " + kCase9 + kTable9 + " --events ev.csv");
  // A bad file ends with status 1, where a bad command line above ends with 3.
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "kirvo run: ev.csv:3: columna kind: 'despeje' no es fault, clear, open, reclose ni trip\n");
  const ProgramResult missing =
      RunKirvo(folder, nullptr, "run " + kCase9 + kTable9 + " --events nada.csv");
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_EQ(missing.err.rfind("kirvo run: nada.csv: no se puede abrir", 0), 0u) << missing.err;
  // Looked at after both failures: neither run left a results file behind.
  EXPECT_EQ(folder.Files(), std::set<std::string>{"ev.csv"});
}

}  // namespace
}  // namespace kirvo::testing
