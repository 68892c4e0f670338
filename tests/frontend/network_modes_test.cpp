// `kirvo modes NETWORK` end to end: the modes of case39.m with its machine
// table are those of the case file `kirvo import` wrote from it
// (examples/CASE39.EST), the table names the machines that take part, and
// bad command lines and files end with their status and message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "frontend/json_value.h"
#include "frontend/program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(KIRVO_SOURCE_DIR);
const std::string kMatpower = (kSource / "examples" / "matpower").string() + "/";
const std::string kCase39 = "'" + kMatpower + "case39.m'";
const std::string kTable39 = " --machines '" + kMatpower + "case39_machines.csv'";

TEST(NetworkModes, Case39HasTheModesOfItsImportedCaseFile) {
  ScratchFolder folder;
  const ProgramResult network =
      RunKirvo(folder, nullptr, "modes " + kCase39 + kTable39 + " --json");
  ASSERT_EQ(network.status, 0) << network.err;
  EXPECT_EQ(network.err, "");
  const std::string case_file = "'" + (kSource / "examples" / "CASE39.EST").string() + "'";
  const ProgramResult exact = RunKirvo(folder, nullptr, "modes " + case_file + " --json");
  ASSERT_EQ(exact.status, 0) << exact.err;
  const JsonValue a = ParseJson(network.out)["modes"];
  const JsonValue b = ParseJson(exact.out)["modes"];
  ASSERT_EQ(a.items.size(), 11u);  // 20 roots: 9 pairs, each once, and the double zero
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t k = 0; k < a.items.size(); ++k) {
    EXPECT_EQ(a.items[k]["zero_mode"].boolean, b.items[k]["zero_mode"].boolean) << k;
    const double fa = a.items[k]["frequency_hz"].number, fb = b.items[k]["frequency_hz"].number;
    EXPECT_NEAR(fa, fb, 1e-4 * fb) << "mode " << k + 1;
    EXPECT_EQ(a.items[k]["participation"].members.size(), 10u);
  }

  const ProgramResult table = RunKirvo(folder, nullptr, "modes " + kCase39 + kTable39);
  ASSERT_EQ(table.status, 0) << table.err;
  for (const char* line : {
           " MODOS ELECTROMECANICOS DEL CASO ",
           "   modelo clasico linealizado: 10 maquinas, 20 valores propios\n",
           "         participacion: G36 1.0000, G35 0.",
       }) {
    EXPECT_NE(table.out.find(line), std::string::npos) << line << "\nin:\n" << table.out;
  }
  // A machine whose share rounds to 0.0000 is left out of the table.
  for (const char* shown_as_zero : {" 0.0000,", " 0.0000\n"}) {
    EXPECT_EQ(table.out.find(shown_as_zero), std::string::npos) << table.out;
  }
}

TEST(NetworkModes, BadCommandLinesAndFilesEndWithTheirStatus) {
  ScratchFolder folder;
  struct Case {
    std::string args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"modes " + kCase39 + kTable39 + " --fault 16", 3, "opcion desconocida '--fault'"},
      {"modes " + kCase39 + " --machines nada.csv", 1, "nada.csv"},
      {"modes '" + (folder / "falta.m").string() + "' --machines typical", 1, "falta.m"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = RunKirvo(folder, nullptr, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
}  // namespace kirvo::testing
