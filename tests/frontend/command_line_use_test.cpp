// The command line as a new user tries it from the README: the batch
// summary with its verdict (and as JSON), a case given with its suffix or
// by a path, unknown options named, help for every command.  The built
// program runs in a scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/program_run.h"

namespace kirvo {
namespace {

using testing::CopyExample;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunKirvo;
using testing::ScratchFolder;

void CopyValidationCase(const ScratchFolder& folder, const std::string& sub,
                        const std::string& name) {
  std::filesystem::copy_file(
      std::filesystem::path(KIRVO_SOURCE_DIR) / "tests" / "data" / sub / (name + ".EST"),
      folder / (name + ".EST"));
}

// Standard output carries the summary alone; the console, on standard
// error, carries only the study's messages (none in a normal end, the
// refusal of a case that cannot be studied), never the dialogue's list of
// files.
TEST(BatchSummary, StandardOutputCarriesTheSummaryAlone) {
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  ProgramResult r = RunKirvo(folder, nullptr, "NUEVEBAR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            " RESUMEN: 5 periodos, 304 pasos de integracion; separacion angular maxima 70.943 "
            "grados entre MAQ_2 y MAQ_1 en t = 0.550 s\n"
            " VEREDICTO: ESTABLE (la separacion angular queda por debajo de 180.0 grados)\n");
  EXPECT_EQ(r.err, "");

  std::string text = ReadFile(folder / "NUEVEBAR.EST");
  const std::size_t h = text.find("MAQ_1");  // the first generator's record
  ASSERT_NE(h, std::string::npos);
  text.replace(text.find('\n', h) - 16, 8, "   -6.40");  // its H
  testing::WriteFile(folder / "NEGATIVO.EST", text);
  for (const char* args : {"NEGATIVO", "NEGATIVO --json"}) {
    SCOPED_TRACE(args);
    ProgramResult refused = RunKirvo(folder, nullptr, args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(" *** CASO RECHAZADO: ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("CONSTANTE DE INERCIA NEGATIVA (H = -6.4000)"), std::string::npos)
        << refused.err;
  }
}

TEST(BatchSummary, TheVerdictFollowsTheThresholdAndStrictMakesALossStatusFour) {
  struct Case {
    const char* args;
    int status;
    const char* verdict;
  };
  const Case cases[] = {
      {"UNAMAQI", 0, " VEREDICTO: PIERDE SINCRONISMO (la separacion angular llega a 180.0 grados en t = "},
      {"UNAMAQI --strict", 4, " VEREDICTO: PIERDE SINCRONISMO (la separacion angular llega a 180.0 grados"},
      {"UNAMAQI --threshold=2000", 0, " VEREDICTO: ESTABLE (la separacion angular queda por debajo de 2000.0 grados)"},
      {"UNAMAQ --strict", 0, " VEREDICTO: ESTABLE (la separacion angular queda por debajo de 180.0 grados)"},
      {"UNAMAQ --threshold 50 --strict", 4, " VEREDICTO: PIERDE SINCRONISMO (la separacion angular llega a 50.0 grados en t = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    CopyValidationCase(folder, "unamaq", "UNAMAQ");
    CopyValidationCase(folder, "unamaq", "UNAMAQI");
    ProgramResult r = RunKirvo(folder, nullptr, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::size_t second = r.out.find('\n');
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(second + 1).rfind(c.verdict, 0), 0u) << r.out;
    if (std::string(c.verdict).find("PIERDE") != std::string::npos) {
      EXPECT_NE(r.out.find(" s entre GEN y RED)\n"), std::string::npos) << r.out;
    }
  }
}

TEST(BatchSummary, JsonIsOneObjectAndNothingElse) {
  ScratchFolder folder;
  CopyValidationCase(folder, "unamaq", "UNAMAQI");
  ProgramResult r = RunKirvo(folder, nullptr, "UNAMAQI --json");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  for (const char* part :
       {"\"schema_version\":1", "\"case\":\"UNAMAQI\"", "\"folder\":\".\"",
        "\"case_file\":\"UNAMAQI.EST\"", "\"periods\":3", "\"steps\":1503", "\"machines\":[\"GEN\",\"RED\"]",
        "\"verdict\":\"PIERDE SINCRONISMO\"", "\"stable\":false", "\"threshold_deg\":180",
        "\"largest_separation_between\":[\"GEN\",\"RED\"]", "\"threshold_reached\":{\"time_s\":",
        "\"between\":[\"GEN\",\"RED\"]}", "\"non_finite_state\":null",
        "\"files\":[\"UNAMAQI.SAL\",\"UNAMAQI_d.ADF\",\"UNAMAQI_w.ADF\",\"UNAMAQI_a.ADF\","
        "\"UNAMAQI_P.ADF\",\"UNAMAQI_E.ADF\",\"KIRVOPAX.DBG\"]}"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // A JSON reader takes it whole, with the keys in their documented order.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  testing::WriteFile(folder / "resumen.json", r.out);
  const std::string check =
      "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
      "sys.exit(list(d) != [\"schema_version\", \"case\", \"folder\", \"case_file\", \"periods\", "
      "\"steps\", \"machines\", \"verdict\", \"stable\", \"threshold_deg\", "
      "\"largest_separation_deg\", \"largest_separation_between\", \"largest_separation_time_s\", "
      "\"threshold_reached\", \"non_finite_state\", \"files\"] or "
      "abs(d[\"largest_separation_deg\"] - 1569.088) > 5e-4)' '" +
      (folder / "resumen.json").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << r.out;
}

// The verdict's time is the first sample whose separation reaches the
// threshold, read back from the exported angles (UNAMAQI writes every step).
TEST(BatchSummary, TheThresholdIsFirstReachedWhereTheWrittenAnglesReachIt) {
  ScratchFolder folder;
  CopyValidationCase(folder, "unamaq", "UNAMAQI");
  ProgramResult r = RunKirvo(folder, nullptr, "UNAMAQI --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string key = "\"threshold_reached\":{\"time_s\":";
  const std::size_t at = r.out.find(key);
  ASSERT_NE(at, std::string::npos) << r.out;
  const double reached = std::stod(r.out.substr(at + key.size()));

  ProgramResult table = RunKirvo(folder, nullptr, "export UNAMAQI");
  ASSERT_EQ(table.status, 0) << table.err;
  std::istringstream rows(table.out);
  std::string row;
  std::getline(rows, row);  // time_s,angle_deg[GEN],...,angle_deg[RED],...
  double first = -1.0;
  while (std::getline(rows, row)) {
    std::vector<double> v;
    std::istringstream fields(row);
    for (std::string field; std::getline(fields, field, ',');) v.push_back(std::stod(field));
    ASSERT_EQ(v.size(), 11u) << row;
    if (v[1] - v[6] >= 180.0) {
      first = v[0];
      break;
    }
  }
  EXPECT_EQ(reached, first);
  EXPECT_GT(first, 0.1);  // after the fault
}

// "kirvo NUEVEBAR.EST" runs NUEVEBAR; a path runs the case in its folder,
// where every output goes, the trace included; the 30 characters count the
// name only.
TEST(CaseOnTheCommandLine, ASuffixOrAPathNamesTheCase) {
  const char* forms[] = {"NUEVEBAR.EST", "NUEVEBAR.est", "casos/de/prueba/con/nombres/largos/NUEVEBAR",
                         "casos/de/prueba/con/nombres/largos/NUEVEBAR.EST",
                         "casos/de/prueba/con/nombres/largos/NUEVEBAR.Est"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    ScratchFolder folder;
    const std::filesystem::path where = std::string(form).find('/') == std::string::npos
                                            ? folder.path()
                                            : folder / "casos/de/prueba/con/nombres/largos";
    std::filesystem::create_directories(where);
    std::filesystem::copy_file(testing::ExamplesFolder() / "NUEVEBAR.EST", where / "NUEVEBAR.EST");
    ProgramResult r = RunKirvo(folder, nullptr, form);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* file : {"NUEVEBAR.SAL", "NUEVEBAR_d.ADF", "NUEVEBAR_w.ADF", "NUEVEBAR_a.ADF",
                             "NUEVEBAR_E.ADF", "NUEVEBAR_P.ADF", "KIRVOPAX.DBG"}) {
      EXPECT_TRUE(std::filesystem::exists(where / file)) << file;
      if (where != folder.path()) {
        EXPECT_FALSE(std::filesystem::exists(folder / file)) << file;
      }
    }
    // The report names the case file as the dialogue would have.
    EXPECT_NE(ReadFile(where / "NUEVEBAR.SAL").find("NUEVEBAR.EST"), std::string::npos);
    // And plot and export find the run the same way.
    ProgramResult plot = RunKirvo(folder, nullptr, std::string("plot ") + form);
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_TRUE(std::filesystem::exists(where / "NUEVEBAR.html"));
    // What the commands list is named from where they were given.
    const std::string shown = where == folder.path() ? "" : "casos/de/prueba/con/nombres/largos/";
    EXPECT_EQ(plot.out.substr(0, plot.out.find('\n')), shown + "NUEVEBAR.html");
    ProgramResult json = RunKirvo(folder, nullptr, std::string(form) + " --json");
    EXPECT_NE(json.out.find("\"files\":[\"" + shown + "NUEVEBAR.SAL\","), std::string::npos)
        << json.out;
    ProgramResult exported = RunKirvo(folder, nullptr, std::string("export ") + form);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out.rfind("time_s,angle_deg[MAQ_1],", 0), 0u) << exported.out.substr(0, 80);
    // So do the commands that read the case file.
    for (const char* command : {"cct", "modes"}) {
      ProgramResult other = RunKirvo(folder, nullptr, std::string(command) + " " + form);
      EXPECT_EQ(other.status, 0) << command << other.err;
    }
    ProgramResult screen = RunKirvo(folder, nullptr, std::string("screen ") + form + " --jobs 2");
    EXPECT_EQ(screen.status, 0) << screen.err;
    EXPECT_TRUE(std::filesystem::exists(where / "NUEVEBAR_screen.csv"));
  }
}

// A case whose name is a few edits from a command's is the case while its
// file is there; without the file the word is taken for a misspelt command,
// unless it has a folder: then it is a case whose file is missing.
TEST(CaseOnTheCommandLine, ACaseNamedLikeACommandRunsWhenItsFileIsThere) {
  for (const char* name : {"plo", "Modes", "casos/cc"}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "casos");
    const std::string word = name;
    const bool in_folder = word.find('/') != std::string::npos;
    ProgramResult missing = RunKirvo(folder, nullptr, word);
    EXPECT_EQ(missing.status, in_folder ? 1 : 3);
    EXPECT_EQ(missing.err.find("orden desconocida '" + word + "' (quiso decir '") ==
                  std::string::npos,
              in_folder)
        << missing.err;
    std::filesystem::copy_file(testing::ExamplesFolder() / "NUEVEBAR.EST", folder / (word + ".EST"));
    ProgramResult run = RunKirvo(folder, nullptr, word);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ESTABLE"), std::string::npos) << run.out;
  }
}

TEST(CaseOnTheCommandLine, AFolderThatIsNotThereIsAnInputOutputFailure) {
  ScratchFolder folder;
  ProgramResult r = RunKirvo(folder, nullptr, "no/existe/NUEVEBAR");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/existe"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(CommandLineHelp, UnknownOptionsAreNamedAndHelpListsEveryCommandAndOption) {
  ScratchFolder folder;
  ProgramResult bogus = RunKirvo(folder, nullptr, "--bogus");
  EXPECT_EQ(bogus.status, 3);
  EXPECT_NE(bogus.err.substr(0, bogus.err.find('\n')).find("'--bogus'"), std::string::npos)
      << bogus.err;

  ProgramResult help = RunKirvo(folder, nullptr, "--help");
  ProgramResult word = RunKirvo(folder, nullptr, "help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(word.status, 0);
  EXPECT_EQ(word.out, help.out);
  for (const char* item : {"kirvo CASO [--threshold GRADOS] [--strict] [--json]", "kirvo help",
                           "kirvo --version", "4 con --strict"}) {
    EXPECT_NE(help.out.find(item), std::string::npos) << item;
  }
  // Each command's own help, asked either way, is in the whole help word
  // for word: every command with every option.
  for (const char* command : {"cct", "screen", "modes", "plot", "export", "import"}) {
    SCOPED_TRACE(command);
    ProgramResult own = RunKirvo(folder, nullptr, std::string(command) + " --help");
    ProgramResult asked = RunKirvo(folder, nullptr, std::string("help ") + command);
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.out, own.out);
    EXPECT_EQ(own.out.rfind(std::string("uso: kirvo ") + command + " ", 0), 0u) << own.out;
    EXPECT_NE(help.out.find(own.out), std::string::npos);
  }
}

// Before any run, plot and export name the missing file as seen from where
// they were given, and say how to run the case, or that there is no case.
TEST(CommandLineHelp, PlotOrExportBeforeAnyRunSaysWhatIsMissing) {
  struct Case {
    const char* typed;
    const char* message;  // after "kirvo COMMAND: "
  };
  const Case cases[] = {
      {"NUEVEBAR",
       "falta NUEVEBAR_d.ADF: el caso NUEVEBAR no se ha corrido; corralo primero (kirvo NUEVEBAR)"},
      {"casos/NUEVEBAR.EST",
       "falta casos/NUEVEBAR_d.ADF: el caso casos/NUEVEBAR no se ha corrido; corralo primero "
       "(kirvo casos/NUEVEBAR)"},
      {"NUEVEBAX", "falta NUEVEBAX_d.ADF, y tampoco hay un caso NUEVEBAX.EST"},
  };
  ScratchFolder folder;
  CopyExample(folder, "NUEVEBAR");
  std::filesystem::create_directory(folder / "casos");
  std::filesystem::copy_file(folder / "NUEVEBAR.EST", folder / "casos" / "NUEVEBAR.EST");
  for (const Case& c : cases) {
    for (const char* command : {"plot", "export"}) {
      SCOPED_TRACE(std::string(command) + " " + c.typed);
      ProgramResult r = RunKirvo(folder, nullptr, std::string(command) + " " + c.typed);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("kirvo ") + command + ": " + c.message + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
}  // namespace kirvo
