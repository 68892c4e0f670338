// `kirvo run` end to end: the built program studies the shipped MATPOWER
// cases with the sparse engine, its verdict under --criterion absolute is
// the batch run's on the case files imported from the same cases with the
// same events, and bad command lines and networks end with their status
// and message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontend/json_value.h"
#include "frontend/program_run.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// Drives the built program as a child and judges it by exit status, standard output and standard
// error. The constants are fragments of command lines, so a test joins a subcommand, a quoted
// case, a machine table and events by plain concatenation, and the leading spaces and quotes
// matter. RunJson turns such a line into a parsed summary; tests of wording or of failures call
// RunKirvo directly and search the text. EditedCase9 supplies variants of the nine-bus case,
// written to the test's scratch folder before the run that reads them. Tests share only these
// constants, which are initialised in the order written, so kSource must stay first.
const fs::path kSource(KIRVO_SOURCE_DIR);
const std::string kMatpower = (kSource / "examples" / "matpower").string() + "/";
// The single quotes belong to the command line and keep a path with spaces as one argument.
// Expected messages and JSON fields show the path without them, so those checks use kMatpower and
// the file name instead.
const std::string kCase9 = "'" + kMatpower + "case9.m'";
const std::string kCase39 = "'" + kMatpower + "case39.m'";
const std::string kTable9 = " --machines '" + kMatpower + "case9_machines.csv'";
const std::string kTable39 = " --machines '" + kMatpower + "case39_machines.csv'";

// The events that wrote examples/CASE9.EST and CASE39.EST (examples/matpower/README.md).
const std::string kEvents9 = " --fault 8 --fault-time 0.1 --clear 0.183 --open 8-9 --end 2";
// No --fault-time here: the fault falls at the default 0.1 s, which the summary test checks as "t
// = 0.100 s". The later --clear 0.2 therefore means a fault of 0.1 s.
const std::string kEvents39 = " --fault 16 --clear 0.2 --open 16-17 --end 3";

// Adds --json, expects the given status and an empty standard error, and parses standard output.
// The checks do not stop the test, so the parse is tried even after a failed run, and the message
// of the run is printed with the failure.
JsonValue RunJson(const ScratchFolder& folder, const std::string& args, int status = 0) {
  const ProgramResult r = RunKirvo(folder, nullptr, args + " --json");
  EXPECT_EQ(r.status, status) << r.err;
  EXPECT_EQ(r.err, "");
  return ParseJson(r.out);
}

// A copy of case9.m with texts replaced, as folder/name; its path, quoted.
std::string EditedCase9(const ScratchFolder& folder,
                        const std::vector<std::pair<std::string, std::string>>& edits,
                        const std::string& name = "edited.m") {
  std::string text = ReadFile(kSource / "examples" / "matpower" / "case9.m");
  for (const auto& [from, to] : edits) {
    // Only the first occurrence is replaced, and each edit searches the text left by the ones
    // before it. A pattern must therefore be long enough to hit the intended row first, tabs
    // included. A pattern that is not found fails the test but leaves the text as it was, and the
    // remaining edits still go on.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  // A second call with the same name in the same folder overwrites the first copy, so two variants
  // needed at once must have different names.
  WriteFile(folder / name, text);
  return "'" + (folder / name).string() + "'";
}

// A bus by its number or by the name a case file gives it (B and the
// number): the same run, word for word, and the same screening.
TEST(NetworkRun, BusesMayBeGivenByTheirCaseFileNames) {
  ScratchFolder folder;
  const ProgramResult by_number = RunKirvo(
      folder, nullptr, "run " + kCase9 + kTable9 + kEvents9 + " --reclose 8-9@1 --no-results --json");
  // The names are mixed on purpose: the reclosing says b9 where the opening says B9, so the
  // equality below also holds the program to ignoring the case of the letter.
  const ProgramResult by_name = RunKirvo(
      folder, nullptr,
      "run " + kCase9 + kTable9 +
          " --fault B8 --fault-time 0.1 --clear 0.183 --open B8-B9 --end 2 --reclose B8-b9@1"
          " --no-results --json");
  // The run by number is the reference, so the test stops if it fails; otherwise two runs failing
  // alike would compare as equal.
  ASSERT_EQ(by_number.status, 0) << by_number.err;
  EXPECT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_name.out, by_number.out);
  const ProgramResult screened =
      RunKirvo(folder, nullptr, "screen " + kCase9 + kTable9 + " --bus B8 --jobs 1 --json");
  const ProgramResult screened_by_number =
      RunKirvo(folder, nullptr, "screen " + kCase9 + kTable9 + " --bus 8 --jobs 1 --json");
  ASSERT_EQ(screened.status, 0) << screened.err;
  EXPECT_EQ(screened.out, screened_by_number.out);
}

TEST(NetworkRun, SummarisesTheNetworkTheLoadFlowTheEventsAndTheVerdict) {
  ScratchFolder folder;
  const ProgramResult r = RunKirvo(folder, nullptr, "run " + kCase39 + kTable39 + kEvents39);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each text is looked for on its own, so their order is not checked. The counts follow from the
  // events: 3 s in steps of 0.001 s are 3000 steps, and the network is refactored once for the
  // fault at 0.1 s and once for the clearing and the opening, which share the instant 0.2 s. Texts
  // that stop before the end of a line leave out what depends on paths or on computed values.
  for (const char* line : {
           "  red: 39 barras, 46 ramas, 10 maquinas en servicio\n",
           "  flujo de carga: desde el punto de operacion guardado en el caso",
           "  maquinas: tabla ",
           "  frecuencia 60 Hz, paso 0.001 s, fin 3.000 s\n",
           "    t = 0.100 s: falla trifasica en la barra 16\n",
           "    t = 0.200 s: se despeja la falla de la barra 16\n",
           "    t = 0.200 s: se abre la rama 16-17 (circuito 1)\n",
           "\n RESUMEN: 3000 pasos de integracion, 2 refactorizaciones de la red; cambio maximo de "
           "la separacion angular ",
           "\n VEREDICTO: ESTABLE (el cambio de la separacion angular desde la prefalla queda por "
           "debajo de 180.0 grados)\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << r.out;
  }
  // The verdict is the last line; the file in the command's place is the same command.
  EXPECT_EQ(r.out.rfind(" VEREDICTO: "), r.out.rfind('\n', r.out.size() - 2) + 1);
  const ProgramResult same = RunKirvo(folder, nullptr, kCase39 + kTable39 + kEvents39);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, r.out);

  // case9.m stores no solved point (VM 1, VA 0): the flow starts from the setpoints.
  const ProgramResult typical = RunKirvo(folder, nullptr, "run " + kCase9 + " --machines typical");
  ASSERT_EQ(typical.status, 0) << typical.err;
  EXPECT_NE(typical.out.find("desde las consignas de tension de los generadores"), std::string::npos)
      << typical.out;
  EXPECT_NE(typical.out.find("  maquinas: datos tipicos (H 5 s, Xd' 0.25 pu"), std::string::npos);
  EXPECT_NE(typical.out.find("  eventos: ninguno\n"), std::string::npos);
}

// Every key of the object, with the values the run must give.
TEST(NetworkRun, JsonHoldsTheSummaryUnderEnglishKeys) {
  ScratchFolder folder;
  // The typical machine data make the source "typical" and leave the file null, while the events
  // are those of the stored nine-bus study, so three event entries are due: fault, clearing and
  // opening.
  const JsonValue j = RunJson(folder, "run " + kCase9 + " --machines typical" + kEvents9);
  EXPECT_EQ(j["network"].text, kMatpower + "case9.m");
  EXPECT_EQ(j["format"].text, "matpower");
  EXPECT_EQ(j["buses"].number, 9);
  EXPECT_EQ(j["branches"].number, 9);
  EXPECT_EQ(j["case_buses"].number, 9);
  // Sizes are asserted before items are indexed, here and in the other tests, so a short list ends
  // the test instead of reading past its end.
  ASSERT_EQ(j["machines"].items.size(), 3u);
  EXPECT_EQ(j["machines"].items[0].text, "G1");
  EXPECT_EQ(j["machines"].items[2].text, "G3");
  EXPECT_EQ(j["frequency_hz"].number, 60);
  // An exact comparison of doubles: it holds because the step is a value read in and not computed,
  // and it fails if the JSON prints too few digits to read back the same number.
  EXPECT_EQ(j["step_s"].number, 0.001);
  EXPECT_EQ(j["end_s"].number, 2);
  EXPECT_EQ(j["load_flow"]["start"].text, "setpoints");
  // The voltages stored in case9.m do not balance the powers, which is why the start above is
  // "setpoints". The iterations, the small final mismatch and the nonzero voltage change show that
  // a flow was really solved.
  EXPECT_GT(j["load_flow"]["stored_mismatch_pu"].number, 0.1);
  EXPECT_GE(j["load_flow"]["iterations"].number, 2);
  EXPECT_LT(j["load_flow"]["mismatch_pu"].number, 1e-9);
  EXPECT_GT(j["load_flow"]["largest_vm_change_pu"].number, 0.0);
  EXPECT_EQ(j["machine_data"]["source"].text, "typical");
  EXPECT_TRUE(j["machine_data"]["file"].is_null());
  EXPECT_EQ(j["machine_data"]["typical_machines"].number, 3);
  const std::vector<JsonValue>& events = j["events"].items;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["kind"].text, "fault");
  EXPECT_EQ(events[0]["bus"].number, 8);
  EXPECT_EQ(events[0]["time_s"].number, 0.1);
  EXPECT_EQ(events[0]["r_pu"].number, 0);
  EXPECT_EQ(events[1]["kind"].text, "clear_fault");
  EXPECT_EQ(events[1]["time_s"].number, 0.183);
  EXPECT_EQ(events[2]["kind"].text, "open_branch");
  EXPECT_EQ(events[2]["from"].number, 8);
  EXPECT_EQ(events[2]["to"].number, 9);
  EXPECT_EQ(events[2]["circuit"].number, 1);
  // 2 s in steps of 0.001 s. The refactorings are two for three events, since the clearing and the
  // opening both fall at 0.183 s and are applied together.
  EXPECT_EQ(j["steps"].number, 2000);
  EXPECT_EQ(j["refactors"].number, 2);
  EXPECT_EQ(j["criterion"].text, "relative");
  EXPECT_EQ(j["threshold_deg"].number, 180);
  // The outcome with typical data is not fixed here; what is held is that the fields agree: the
  // word follows the flag, and the threshold entry below is null exactly when the run is stable.
  EXPECT_EQ(j["verdict"].text, j["stable"].boolean ? "ESTABLE" : "PIERDE SINCRONISMO");
  EXPECT_GT(j["largest_separation_deg"].number, 10.0);
  EXPECT_EQ(j["largest_separation_between"].items.size(), 2u);
  EXPECT_GT(j["largest_separation_time_s"].number, 0.1);
  EXPECT_EQ(j["threshold_reached"].is_null(), j["stable"].boolean);
  EXPECT_TRUE(j["non_finite_state"].is_null());
}

// Without an event the machines stay at rest: the separations do not
// change, while case39 starts with machines tens of degrees apart.
TEST(NetworkRun, RelativeCriterionMeasuresTheChangeFromThePrefaultSeparation) {
  ScratchFolder folder;
  // One command serves for both criteria, so what differs between the two answers comes from the
  // criterion alone.
  const std::string quiet = "run " + kCase39 + " --machines typical --end 0.5";
  const JsonValue relative = RunJson(folder, quiet);
  const JsonValue absolute = RunJson(folder, quiet + " --criterion absolute");
  EXPECT_LT(relative["largest_separation_deg"].number, 1e-6);
  EXPECT_GT(absolute["largest_separation_deg"].number, 20.0);
  EXPECT_EQ(absolute["criterion"].text, "absolute");
  // A threshold below the prefault spread: absolute loses synchronism at
  // the first step, relative does not.
  const std::string low = quiet + " --threshold 10";
  EXPECT_TRUE(RunJson(folder, low)["stable"].boolean);
  const JsonValue lost = RunJson(folder, low + " --criterion absolute");
  EXPECT_FALSE(lost["stable"].boolean);
  // The spread is above 10 degrees from the start, yet the time given is 0.001 and not 0: the
  // first judgement comes after one integration step.
  EXPECT_EQ(lost["threshold_reached"]["time_s"].number, 0.001);
}

// The case files imported from the same MATPOWER cases and events (the
// shipped ones, and an unstable one imported here) judged by the batch run.
TEST(NetworkRun, AbsoluteVerdictIsTheBatchRunsOnTheImportedCase) {
  // The name is both the label in a failure and the argument given to the batch run. LATE39
  // differs from CASE39 only in clearing at 0.35 s instead of 0.2 s, which is what brings in the
  // branch for lost synchronism below.
  const struct {
    const char* name;
    std::string matpower, table, events;
    // True when the case files are copied from the examples; false when they are first made by
    // kirvo import under the same name.
    bool shipped;
  } cases[] = {
      {"CASE9", kCase9, kTable9, kEvents9, true},
      {"CASE39", kCase39, kTable39, kEvents39, true},
      {"LATE39", kCase39, kTable39, " --fault 16 --clear 0.35 --open 16-17 --end 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so the batch run cannot pick up files left by the case before.
    ScratchFolder folder;
    if (c.shipped) {
      CopyExample(folder, c.name);
    } else {
      const ProgramResult imported = RunKirvo(
          folder, nullptr, "import " + c.matpower + c.table + c.events + " -o " + c.name);
      ASSERT_EQ(imported.status, 0) << imported.err;
    }
    const ProgramResult batch = RunKirvo(folder, nullptr, std::string(c.name) + " --json");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const JsonValue exact = ParseJson(batch.out);
    // The events go to the sparse run on its command line, while the batch run has them in its
    // case files. The absolute criterion is needed for the two to be comparable, because the
    // default here is relative to the prefault separation.
    const JsonValue sparse =
        RunJson(folder, "run " + c.matpower + c.table + c.events + " --criterion absolute");
    // The verdicts must agree before going on, since each branch below reads fields that mean
    // something only under that verdict.
    ASSERT_EQ(sparse["stable"].boolean, exact["stable"].boolean);
    if (exact["stable"].boolean) {
      // Two engines solve the same swing, so the angles are compared within one degree and not
      // exactly; the name of a machine must match to the letter.
      EXPECT_NEAR(sparse["largest_separation_deg"].number, exact["largest_separation_deg"].number,
                  1.0);
      EXPECT_EQ(sparse["largest_separation_between"].items[0].text,
                exact["largest_separation_between"].items[0].text);
    } else {
      // The tolerance is five steps of 0.001 s. Near the threshold a small difference in angle
      // moves the crossing by some steps, so an exact time would be too strict.
      EXPECT_NEAR(sparse["threshold_reached"]["time_s"].number,
                  exact["threshold_reached"]["time_s"].number, 0.005);
      EXPECT_EQ(sparse["threshold_reached"]["between"].items[1].text,
                exact["threshold_reached"]["between"].items[1].text);
    }
  }
}

TEST(NetworkRun, StrictEndsWithStatusFourOnlyWhenSynchronismIsLost) {
  ScratchFolder folder;
  // With the fault at the default 0.1 s, clearing at 0.4 s makes it last 0.3 s, against 0.083 s in
  // kEvents9, which is the stable run used further down.
  const std::string late = "run " + kCase9 + kTable9 + " --fault 8 --clear 0.4 --open 8-9 --end 2";
  const ProgramResult lost = RunKirvo(folder, nullptr, late + " --strict");
  EXPECT_EQ(lost.status, 4) << lost.err;
  EXPECT_NE(lost.out.find(" VEREDICTO: PIERDE SINCRONISMO (el cambio de la separacion angular "
                          "desde la prefalla llega a 180.0 grados en t = "),
            std::string::npos)
      << lost.out;
  // Without --strict the same lost run ends with 0: the verdict is a result and not an error, and
  // only the option turns it into a status.
  EXPECT_EQ(RunKirvo(folder, nullptr, late).status, 0);
  const ProgramResult kept = RunKirvo(folder, nullptr, "run " + kCase9 + kTable9 + kEvents9 + " --strict");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.out.find(" VEREDICTO: ESTABLE"), std::string::npos);
}

// F-T opens every circuit between two buses, F-T:K the K-th; a reclosing
// and a trip are events of their own.
TEST(NetworkRun, OpensEveryCircuitOrTheOneNamedAndRunsReclosingsAndTrips) {
  ScratchFolder folder;
  // The branch row as it stands in case9.m without its leading tab, which is why the copy is
  // joined with a newline and a tab. Writing it twice gives two parallel circuits, numbered 1 and
  // 2 in the order of the rows.
  const std::string row = "8\t9\t0.032\t0.161\t0.306\t250\t250\t250\t0\t0\t1\t-360\t360;";
  const std::string twice = EditedCase9(folder, {{row, row + "\n\t" + row}});
  const std::string run = "run " + twice + " --machines typical --fault 8 --clear 0.2";
  const JsonValue both = RunJson(folder, run + " --open 8-9");
  // Four events come from three options: the fault, the clearing and one opening for each of the
  // two circuits.
  ASSERT_EQ(both["events"].items.size(), 4u);
  EXPECT_EQ(both["events"].items[2]["circuit"].number, 1);
  EXPECT_EQ(both["events"].items[3]["circuit"].number, 2);
  // The opening names the buses as 9-8 and the reclosing as 8-9: both must lead to the same
  // circuit 2, or the reclosing would be refused as a branch not opened.
  const JsonValue second = RunJson(folder, run + " --open 9-8:2 --reclose 8-9:2@0.5");
  const std::vector<JsonValue>& events = second["events"].items;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2]["kind"].text, "open_branch");
  EXPECT_EQ(events[2]["circuit"].number, 2);
  EXPECT_EQ(events[3]["kind"].text, "close_branch");
  EXPECT_EQ(events[3]["time_s"].number, 0.5);
  // Three instants change the network: the fault at 0.1 s, the clearing with the opening at 0.2 s
  // and the reclosing at 0.5 s.
  EXPECT_EQ(second["refactors"].number, 3);

  const JsonValue trip =
      RunJson(folder, "run " + kCase9 + " --machines typical --trip-generator 3@1");
  ASSERT_EQ(trip["events"].items.size(), 1u);
  EXPECT_EQ(trip["events"].items[0]["kind"].text, "trip_generator");
  EXPECT_EQ(trip["events"].items[0]["machine"].text, "G3");
  EXPECT_EQ(trip["refactors"].number, 1);
  // The machines left keep turning together after losing G3's power.
  EXPECT_TRUE(trip["stable"].boolean);
}

// Two generators at bus 3: named by their row among the bus's, matched to
// the table's rows by the id column when it has one, else in row order.
TEST(NetworkRun, MatchesTheTablesRowsToABussGeneratorsByTheirId) {
  ScratchFolder folder;
  // Only the first nine columns of the generator row. The rest of the original line stays in the
  // file after the replaced text and completes the second half, while the first half needs the
  // tail written out. The active power 85 becomes 42.5 twice, and the limit 270 becomes 135 twice.
  const std::string row3 = "3\t85\t-10.95\t300\t-300\t1.025\t100\t1\t270";
  const std::string half = "3\t42.5\t-5\t300\t-300\t1.025\t100\t1\t135";
  const std::string tail = "\t10\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0;";
  const std::string split = EditedCase9(folder, {{row3, half + tail + "\n\t" + half}});
  // The rows of buses 1 and 2 end in a comma, an empty id, because the tables that use them have
  // the id column in their header.
  const std::string rows = "1,23.64,0.0608,0,\n2,6.40,0.1198,0,\n";
  WriteFile(folder / "plain.csv", "bus,H,xd,D\n1,23.64,0.0608,0\n2,6.40,0.1198,0\n"
                                  "3,1.5,0.36,0\n3,1.5,0.36,0\n");
  // Rows with no ID take what the rows with one leave.
  WriteFile(folder / "ids.csv", "bus,H,xd,D,id\n" + rows + "3,1.5,0.36,0,\n3,1.5,0.36,0,1\n");
  // Ids 1 and 3 for generators 1 and 2: the second generator finds no row with its id, and since
  // no row is left without one, there is nothing to fall back on.
  WriteFile(folder / "wrong.csv", "bus,H,xd,D,id\n" + rows + "3,1.5,0.36,0,1\n3,1.5,0.36,0,3\n");
  // Both tables must give the same machines. In ids.csv the second row of bus 3 claims id 1, so
  // the first one goes to generator 2. A bus with a single generator keeps the plain name G1; the
  // two of bus 3 carry their row after a colon.
  for (const char* table : {"plain.csv", "ids.csv"}) {
    const JsonValue j = RunJson(folder, "run " + split + " --machines " + table);
    ASSERT_EQ(j["machines"].items.size(), 4u) << table;
    EXPECT_EQ(j["machines"].items[0].text, "G1");
    EXPECT_EQ(j["machines"].items[2].text, "G3:1");
    EXPECT_EQ(j["machines"].items[3].text, "G3:2");
  }
  const ProgramResult wrong = RunKirvo(folder, nullptr, "run " + split + " --machines wrong.csv");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "kirvo run: wrong.csv: no hay fila para el generador G3:2 (bus 3, id 2)\n");
  const ProgramResult trip =
      RunKirvo(folder, nullptr, "run " + split + " --machines ids.csv --trip-generator 3:2@0.5");
  EXPECT_EQ(trip.status, 0) << trip.err;
  EXPECT_NE(trip.out.find("t = 0.500 s: sale de servicio el generador G3:2\n"), std::string::npos)
      << trip.out;
  // Only the tripped unit may be reported, not its neighbour at the same bus.
  EXPECT_EQ(trip.out.find("generador G3:1"), std::string::npos);
}

TEST(NetworkRun, RefusesBadCommandLinesWithStatusThreeNamingTheOption) {
  // The message is the start of what follows "kirvo run: ", so it may stop before a path or a
  // detail. Some rows rest on defaults or sums: --clear 0.05 lies before the default fault time of
  // 0.1 s, and 100 s in steps of 0.00001 s would be 10000000 steps, above the limit of 1000000.
  const struct {
    std::string args;
    std::string message;
  } bad[] = {
      {"run", "falta el archivo de la red (.m o .raw)"},
      {"run " + kCase9, "falta --machines MAQUINAS.csv (o --machines typical)"},
      {"run red.txt --machines typical", "'red.txt': la red es un caso MATPOWER (.m) o PSS/E (.raw)"},
      {"run " + kCase9 + " --machines typical --criterion maybe",
       "--criterion es relative o absolute, no 'maybe'"},
      {"run " + kCase9 + " --machines typical --clear 0.2", "--clear sin --fault"},
      {"run " + kCase9 + " --machines typical --fault 8 --open 8-9", "--open sin --clear"},
      {"run " + kCase9 + " --machines typical --fault 8 --clear 0.05",
       "--clear debe estar entre --fault-time y --end"},
      {"run " + kCase9 + " --machines typical --fault 8 --clear 0.2 --open 8x9",
       "--open: '8x9' no es una rama F-T o F-T:ID"},
      {"run " + kCase9 + " --machines typical --threshold -5",
       "--threshold necesita un numero positivo de grados, no '-5'"},
      {"run " + kCase9 + " --machines t.csv --dyr x.dyr",
       "--dyr y una tabla --machines se excluyen (--machines typical completa el DYR)"},
      {"run " + kCase9 + " --machines typical --ignore-unsupported",
       "--ignore-unsupported es para una red PSS/E (.raw)"},
      {"run " + kCase9 + " --dyr x.dyr --raw-version 23",
       "--raw-version es para una red PSS/E (.raw)"},
      {"run " + kCase9 + " --machines typical --trip-generator 2", "--trip-generator: '2' no lleva @S"},
      {"run " + kCase9 + " --machines typical --end 100 --step 0.00001",
       "--end / --step da mas de 1000000 pasos"},
      {"run x.raw", "falta --dyr ARCHIVO.dyr o --machines MAQUINAS.csv|typical"},
      {"run " + kCase9 + " --machines typical --fault 99",
       "--fault 99: no hay barra con ese numero en " + kMatpower + "case9.m"},
      {"run " + kCase9 + " --machines typical --fault 8 --clear 0.2 --open 4-8",
       "--open 4-8: no hay rama en servicio entre esas barras en " + kMatpower + "case9.m"},
      {"run " + kCase9 + " --machines typical --fault 8 --clear 0.2 --open 8-9:2",
       "--open 8-9:2: no hay rama en servicio con ese circuito entre esas barras en "},
      {"run " + kCase9 + " --machines typical --fault 8 --clear 0.2 --reclose 8-9@0.5",
       "--reclose 8-9@0.500: la rama no se abre con --open"},
      {"run " + kCase9 + " --machines typical --trip-generator 5@1",
       "--trip-generator 5@1: no hay generador en servicio en la barra 5 de "},
  };
  // The folder stays empty: t.csv, x.dyr, x.raw and red.txt do not exist. The expected messages
  // speak of the options, so those must be checked before the files are opened.
  ScratchFolder folder;
  for (const auto& b : bad) {
    const ProgramResult r = RunKirvo(folder, nullptr, b.args);
    EXPECT_EQ(r.status, 3) << b.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << b.args;
    // rfind with position 0 can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(r.err.rfind("kirvo run: " + b.message, 0), 0u) << b.args << "\ngot: " << r.err;
    EXPECT_NE(r.err.find(" (vea kirvo run --help)\n"), std::string::npos) << r.err;
    // The first newline is also the last character: the whole refusal is one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST(NetworkRun, RefusesNetworksAndFilesItCannotStudyNamingTheFile) {
  ScratchFolder folder;
  // Bus 5 (90 MW) cut off from every generator.
  EditedCase9(folder,
              {{"4\t5\t0.017\t0.092\t0.158\t250\t250\t250\t0\t0\t1",
                "4\t5\t0.017\t0.092\t0.158\t250\t250\t250\t0\t0\t0"},
               {"5\t6\t0.039\t0.17\t0.358\t150\t150\t150\t0\t0\t1",
                "5\t6\t0.039\t0.17\t0.358\t150\t150\t150\t0\t0\t0"}},
              "island.m");
  // Complete for buses 1 and 2 but with no row for the generator of bus 3.
  WriteFile(folder / "short.csv", "bus,H,xd,D\n1,23.64,0.0608,0\n2,6.40,0.1198,0\n");
  WriteFile(folder / "extra.csv", ReadFile(kSource / "examples" / "matpower" / "case9_machines.csv") +
                                      "7,3,0.2,0\n");
  // Status 2 is for a network that was read but cannot be studied; a file that cannot be opened or
  // a table that does not fit the network gives 1. Both differ from the 3 of a bad command line.
  const struct {
    std::string args;
    int status;
    std::string message;
  } refused[] = {
      {"run island.m --machines typical", 2,
       "kirvo run: la red no se puede estudiar: island.m: las barras 5 tienen carga"},
      {"run missing.m --machines typical", 1, "kirvo run: missing.m: no se puede abrir"},
      {"run " + kCase9 + " --machines short.csv", 1,
       "kirvo run: short.csv: no hay fila para el generador G3 (bus 3, id 1)"},
      {"run " + kCase9 + " --machines extra.csv", 1,
       "kirvo run: extra.csv:5: la fila de la barra 7 no corresponde a ningun generador en servicio"},
      {"run " + kCase9 + " --machines missing.csv", 1, "kirvo run: missing.csv: no se puede abrir"},
  };
  for (const auto& r : refused) {
    const ProgramResult got = RunKirvo(folder, nullptr, r.args);
    EXPECT_EQ(got.status, r.status) << r.args << "\n" << got.err;
    EXPECT_EQ(got.out, "") << r.args;
    EXPECT_EQ(got.err.rfind(r.message, 0), 0u) << r.args << "\ngot: " << got.err;
  }
  // Ten times the load at bus 9: no operating point.
  const std::string heavy = EditedCase9(folder, {{"9\t1\t125\t50", "9\t1\t1250\t500"}});
  const ProgramResult flow = RunKirvo(folder, nullptr, "run " + heavy + " --machines typical");
  EXPECT_EQ(flow.status, 1) << flow.err;
  // A flow that does not converge ends with 1, not with the 2 of the island. The path is built
  // again here because the returned one carries the quotes of the command line.
  EXPECT_EQ(flow.err.rfind("kirvo run: el flujo de carga no converge: " + (folder / "edited.m").string(), 0), 0u)
      << flow.err;
}

TEST(NetworkRun, HelpListsTheCommand) {
  ScratchFolder folder;
  const ProgramResult help = RunKirvo(folder, nullptr, "help run");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("uso: kirvo run RED ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("F-T:ID solo el circuito ID"), std::string::npos);
  EXPECT_NE(help.out.find("--events ARCHIVO"), std::string::npos);
  // The two ways of asking must print the same text, and the general help must contain it whole,
  // so a change to the text of this command has to reach all three.
  EXPECT_EQ(RunKirvo(folder, nullptr, "run --help").out, help.out);
  EXPECT_NE(RunKirvo(folder, nullptr, "help").out.find(help.out), std::string::npos);
}

// The PSS/E two-area system of the shared data folder, with its DYR.
TEST(NetworkRun, StudiesAPsseNetworkWithItsDynamicData) {
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  // The environment variable wins; without it the data are looked for in a folder beside the
  // source tree. They are not part of the sources, so the test is skipped, not failed, when either
  // file is absent.
  const fs::path data = given ? fs::path(given) : kSource.parent_path() / "shared" / "data" / "psse";
  if (!fs::exists(data / "kundur-twoarea.raw") || !fs::exists(data / "kundur-twoarea.dyr")) {
    GTEST_SKIP() << "no " << (data / "kundur-twoarea.raw");
  }
  ScratchFolder folder;
  const std::string raw = "'" + (data / "kundur-twoarea.raw").string() + "'";
  const JsonValue j = RunJson(folder, "run " + raw + " --dyr '" +
                                          (data / "kundur-twoarea.dyr").string() +
                                          "' --fault 7 --clear 0.15 --end 3");
  EXPECT_EQ(j["format"].text, "psse");
  EXPECT_EQ(j["buses"].number, 11);
  ASSERT_EQ(j["machines"].items.size(), 4u);
  EXPECT_EQ(j["machines"].items[0].text, "G1:1");
  EXPECT_EQ(j["machine_data"]["source"].text, "dyr");
  // None of the four machines fell back on typical values, so each was matched to a record of the
  // DYR.
  EXPECT_EQ(j["machine_data"]["typical_machines"].number, 0);
  EXPECT_EQ(j["load_flow"]["start"].text, "stored_point");
  EXPECT_EQ(j["steps"].number, 3000);
  EXPECT_TRUE(j["stable"].boolean);
  EXPECT_GT(j["largest_separation_deg"].number, 1.0);
}

// The PSS/E cases from their RAW and DYR files alone: the version 23 ones
// give no REV and are told by their bus records; ACTIVSg2000 (shipped in
// examples/psse) has its converter plants as negative loads.  Each summary
// names what was read, reduced and left out.
TEST(NetworkRun, StudiesThePsseCasesFromTheirRawAndDyrFiles) {
  const char* given = std::getenv("KIRVO_PSSE_DATA");
  const fs::path data =
      given ? fs::path(given) : kSource.parent_path() / "shared" / "data" / "psse";
  const fs::path shipped = kSource / "examples" / "psse";
  // The counts are doubles to compare directly with JSON numbers; the number of machines is
  // converted where it is compared with the size of a list.
  struct Case {
    fs::path raw, dyr;
    std::string events;
    double buses, machines;
    std::vector<std::string> notes;  // each in some note
  };
  const Case cases[] = {
      {shipped / "ACTIVSg2000.raw", shipped / "ACTIVSg2000.dyr",
       " --fault 7098 --clear 0.2 --end 1", 2000, 334,
       {"98 unidades con convertidor (REGCA1 98) como cargas de admitancia constante negativa",
        "reducidos al modelo clasico (H, D, X'd): GENROU 334", "omitidos: TGOV1 435",
        "modelos de control de convertidores omitidos: REECA1 109, REPCA1 109"}},
      {data / "IEEE145.raw", data / "IEEE145_classical.dyr", " --fault 7 --clear 0.15 --end 1",
       146, 50, {"se lee como version 23"}},
      {data / "bus3000.raw", data / "bus3000_classical.dyr", " --fault 22 --clear 0.15 --end 1",
       3120, 93, {"se lee como version 23", "42 registros de generadores que la red no tiene"}},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw.string());
    if (!fs::exists(c.raw)) {
      std::printf("skipped: no %s\n", c.raw.string().c_str());
      // Goes on to the next case instead of skipping the test, so the shipped network is still
      // studied on a computer without the shared data.
      continue;
    }
    const JsonValue j = RunJson(folder, "run '" + c.raw.string() + "' --dyr '" + c.dyr.string() +
                                            "'" + c.events);
    EXPECT_EQ(j["format"].text, "psse");
    EXPECT_EQ(j["buses"].number, c.buses);
    // Machines are the units integrated, not all the generating units read: in ACTIVSg2000 the 334
    // are the GENROU ones, while the 98 converter units became loads.
    EXPECT_EQ(j["machines"].items.size(), static_cast<std::size_t>(c.machines));
    EXPECT_EQ(j["machine_data"]["typical_machines"].number, 0);
    EXPECT_EQ(j["steps"].number, 1000);
    // The notes are joined because the order and the note that holds a text do not matter; the
    // newline between them keeps a text from matching across two notes.
    std::string notes;
    for (const JsonValue& note : j["notes"].items) notes += note.text + "\n";
    for (const std::string& needle : c.notes) {
      EXPECT_NE(notes.find(needle), std::string::npos) << needle;
    }
  }
}

}  // namespace
}  // namespace kirvo::testing
