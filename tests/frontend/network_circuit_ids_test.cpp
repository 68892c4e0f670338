// Circuits and generators of a PSS/E network named by their own IDs, on
// the shipped two-area system edited so that its IDs differ from their
// places: its parallel circuits 8-9 are 'B' then 'A', its lone 9-10 is
// circuit '2' already, and the generator of bus 4 is 'G4'.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontend/network_setup.h"
#include "frontend/program_run.h"
#include "recordio/io_failure.h"
#include "units/study_units.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

// Puts the edited copy in the caller's folder and returns its path, leaving the shipped example as
// it is. The edits are made on the text before any reader sees it, so the tests go through the
// same parsing as a user's file.
std::string EditedKundur(const ScratchFolder& folder) {
  std::string text =
      ReadFile(fs::path(KIRVO_SOURCE_DIR) / "examples" / "psse" / "kundur-twoarea.raw");
  // Each replacement is as long as its pattern, so no column moves: '1 ' and 'B ' both fill the
  // two-character ID field. The search takes the first match, and the 700.000 ties the third
  // pattern to the generator's record instead of an earlier one that also begins with bus 4 and '1
  // '.
  const std::pair<std::string, std::string> edits[] = {
      {"     8,     9,'1 '", "     8,     9,'B '"},
      {"     8,     9,'2 '", "     8,     9,'A '"},
      {"     4,'1 ',   700.000", "     4,'G4',   700.000"},
  };
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    // EXPECT and not ASSERT, which would need a function returning void. The check on the next
    // line is then needed, since replacing at npos throws out_of_range.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  WriteFile(folder / "dos_areas.raw", text);
  return (folder / "dos_areas.raw").string();
}

NetworkRunOptions Options(const std::string& path) {
  NetworkRunOptions o;
  o.network_path = path;
  o.machines = "typical";
  o.fault_bus = 8;
  o.clear_time = 0.2;
  return o;
}

// An empty id stands for every circuit between the two buses. The text is what a user would have
// typed, and a refusal quotes it back.
BranchChoice Branch(long from, long to, std::string id, std::string text) {
  return {.from = from, .to = to, .id = std::move(id), .text = std::move(text)};
}

TEST(CircuitIds, TheReaderCarriesEachBranchsAndGeneratorsIdOnTheNetwork) {
  ScratchFolder folder;
  const PlannedNetworkStudy p = LoadNetworkStudy(Options(EditedKundur(folder)));
  // Gives the place of the first branch between the two buses. The second circuit is read at b +
  // 1, which holds because the two records follow one another in the file.
  const int b = FindBranch(p.model, 8, 9);
  ASSERT_GE(b, 0);
  EXPECT_EQ(p.model.branches[b].id, "B");
  EXPECT_EQ(p.model.branches[b + 1].id, "A");
  EXPECT_EQ(CircuitId(p.model, b + 1), "A");
  // The only circuit between 9 and 10, so an ID made up from its place would be 1 and not 2.
  EXPECT_EQ(CircuitId(p.model, FindBranch(p.model, 9, 10)), "2");
  // A transformer's CKT too.
  EXPECT_EQ(CircuitId(p.model, FindBranch(p.model, 5, 1)), "1");
  ASSERT_EQ(p.model.generators.size(), 4u);
  EXPECT_EQ(p.model.generators[3].id, "G4");
  EXPECT_EQ(GeneratorId(p.model, 3), "G4");
  EXPECT_EQ(p.machine_names[3], "G4:G4");
}

TEST(CircuitIds, AnOpeningNamesTheCircuitByItsIdNotByItsPlace) {
  ScratchFolder folder;
  const std::string path = EditedKundur(folder);
  PlannedNetworkStudy p = LoadNetworkStudy(Options(path));
  const int first = FindBranch(p.model, 8, 9);
  // 9-8 finds the branch stored as 8-9, and the description keeps the stored direction. Without an
  // ID both circuits open in network order, B before A.
  const struct {
    BranchChoice open;
    std::vector<int> branches;
    std::vector<std::string> descriptions;
  } cases[] = {
      {Branch(8, 9, "A", "8-9:A"), {first + 1}, {"se abre la rama 8-9 (circuito A)"}},
      {Branch(9, 8, "B", "9-8:'B'"), {first}, {"se abre la rama 8-9 (circuito B)"}},
      {Branch(8, 9, "", "8-9"),
       {first, first + 1},
       {"se abre la rama 8-9 (circuito B)", "se abre la rama 8-9 (circuito A)"}},
      {Branch(9, 10, "2", "9-10:2"),
       {FindBranch(p.model, 9, 10)},
       {"se abre la rama 9-10 (circuito 2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open.text);
    NetworkRunOptions o = Options(path);
    o.opens = {c.open};
    // The same study is planned again for each case, so planning has to replace the events of the
    // case before; if it appended, the openings would pile up and the comparisons below would
    // fail.
    PlanNetworkEvents(o, p);
    std::vector<int> opened;
    std::vector<std::string> descriptions;
    for (const PlannedEvent& e : p.events) {
      // The fault at bus 8 and its clearing are planned as well, and are passed over here.
      if (e.kind != "open_branch") continue;
      opened.push_back(e.event.branch);
      descriptions.push_back(e.description);
    }
    EXPECT_EQ(opened, c.branches);
    EXPECT_EQ(descriptions, c.descriptions);
  }
  // Their places are no IDs here.
  for (const BranchChoice& by_place : {Branch(8, 9, "2", "8-9:2"), Branch(9, 10, "1", "9-10:1")}) {
    NetworkRunOptions o = Options(path);
    // 2 is the place of circuit A and 1 the place of the lone 9-10 circuit, but no circuit there
    // has that ID.
    o.opens = {by_place};
    try {
      PlanNetworkEvents(o, p);
      ADD_FAILURE() << by_place.text << " taken";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), "--open " + by_place.text +
                                           ": no hay rama en servicio con ese circuito entre "
                                           "esas barras en " + path);
    }
  }
}

// The command line and an events file take the same forms, quotes and
// all, and the JSON summary gives the ID beside the circuit's place.
TEST(CircuitIds, TheCommandAndAnEventsFileNameCircuitsAndGeneratorsByTheirIds) {
  ScratchFolder folder;
  const std::string path = "'" + EditedKundur(folder) + "'";
  // The command below gives no fault time, so its output can match this file's only if the default
  // is the 0.1 s written here.
  WriteFile(folder / "ev.csv",
            "time,kind,element,r,x\n0.1,fault,8,,\n0.2,clear,8,,\n0.2,open,8-9:'A',,\n"
            "1.0,trip,4:G4,,\n");
  const ProgramResult options =
      RunKirvo(folder, nullptr,
               "run " + path + " --machines typical --fault 8 --clear 0.2 --open \"8-9:'A'\""
               " --trip-generator 4:G4@1 --end 1.5 --no-results --json");
  const ProgramResult file = RunKirvo(
      folder, nullptr, "run " + path + " --machines typical --events ev.csv --end 1.5 --no-results --json");
  ASSERT_EQ(options.status, 0) << options.err;
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, options.out);
  // Circuit 2 is the place among the parallels, counted from one, and A the ID found there.
  EXPECT_NE(file.out.find("\"kind\":\"open_branch\",\"from\":8,\"to\":9,\"circuit\":2,"
                          "\"circuit_id\":\"A\"}"),
            std::string::npos)
      << file.out;
  EXPECT_NE(file.out.find("\"kind\":\"trip_generator\",\"machine\":\"G4:G4\"}"), std::string::npos)
      << file.out;
  const ProgramResult missing = RunKirvo(
      folder, nullptr, "run " + path + " --machines typical --trip-generator 4:1@1 --no-results");
  // The generator's '1' was edited to 'G4', so 4:1 no longer names anything at bus 4.
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("no hay generador en servicio con id 1 en la barra 4"),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace kirvo::testing
