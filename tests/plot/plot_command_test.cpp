/*
 * These tests drive the plot command end to end inside the test process and check its exit status,
 * both output streams and the files it leaves. The fixture puts a copy of the TRES run in a
 * temporary folder and makes that folder current, so the relative names given to the command
 * resolve there. A test may then damage or remove inputs before calling Plot, which passes its
 * arguments to RunPlot and returns what was captured. Messages are mostly compared whole, so a
 * change of wording or of a reported line number fails here.
 */
#include "plot/plot_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::ReadFile;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The arguments are taken by value because argv needs writable char pointers. The strings behind
// them live until the function returns, so they outlast the RunPlot call. The program name and
// "plot" fill the first two slots, so Plot({"TRES"}) gives an argc of 3.
Outcome Plot(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "kirvo";
  std::string command = "plot";
  argv.push_back(program.data());
  argv.push_back(command.data());
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = RunPlot(static_cast<int>(argv.size()), argv.data());
  Outcome outcome{status, ::testing::internal::GetCapturedStdout(),
                  ::testing::internal::GetCapturedStderr()};
  return outcome;
}

// Each test works in a fresh folder holding a copy of the fixture run.
class PlotCommand : public ::testing::Test {
 protected:
  PlotCommand() : cwd_(dir_.path()) { plot_test::CopyFixture(dir_.path()); }
  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

  // Declared before cwd_ because members are built in this order and destroyed in reverse: the
  // folder exists before it is entered, and the old working directory is restored before the
  // folder is removed.
  plot_test::TempDir dir_;
  plot_test::WorkingDirectory cwd_;
};

TEST_F(PlotCommand, WritesThePageAndSixSvgFilesAndListsThem) {
  Outcome o = Plot({"TRES"});
  EXPECT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "TRES.html\nTRES_d.svg\nTRES_rel.svg\nTRES_w.svg\nTRES_a.svg\nTRES_E.svg\nTRES_P.svg\n");
  std::string html = ReadFile(Path("TRES.html"));
  EXPECT_NE(html.find("Angulos relativos a GEN_1"), std::string::npos);
  EXPECT_EQ(plot_test::CountOf(html, "<svg "), 6);
  const std::pair<const char*, const char*> svgs[] = {
      {"TRES_d.svg", "Angulos de rotor"},    {"TRES_rel.svg", "Angulos relativos a GEN_1"},
      {"TRES_w.svg", "Desviacion de velocidad"}, {"TRES_a.svg", "Aceleracion"},
      {"TRES_E.svg", "Potencia electrica"},  {"TRES_P.svg", "Potencia acelerante"},
  };
  for (const auto& [file, title] : svgs) {
    std::string svg = ReadFile(Path(file));
    // rfind with position 0 can match only at the start, so this is a prefix test: nothing may
    // stand before the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg", 0), 0u) << file;
    EXPECT_EQ(plot_test::Between(svg, "class=\"titulo\">", "<"), std::vector<std::string>{title});
    // The same chart stands inline in the page.
    EXPECT_NE(html.find(svg.substr(svg.find("<svg"))), std::string::npos) << file;
  }
}

TEST_F(PlotCommand, TheReferenceMachineIsChosenByNumber) {
  // The option may follow the case name with a separate value, or precede it with an equals sign.
  // Numbers count from 1, so 3 selects MAQ3, the last of the three machines.
  for (const auto& args : {std::vector<std::string>{"TRES", "--reference", "3"},
                           std::vector<std::string>{"--reference=3", "TRES"}}) {
    Outcome o = Plot(args);
    EXPECT_EQ(o.status, kExitNormal) << o.err;
    EXPECT_NE(ReadFile(Path("TRES_rel.svg")).find("class=\"titulo\">Angulos relativos a MAQ3<"),
              std::string::npos);
  }
}

TEST_F(PlotCommand, WithoutTheCaseFileTheChartsHaveNoEventMarks) {
  std::filesystem::remove(Path("TRES.EST"));
  Outcome o = Plot({"TRES"});
  EXPECT_EQ(o.status, kExitNormal) << o.err;
  std::string html = ReadFile(Path("TRES.html"));
  EXPECT_EQ(plot_test::CountOf(html, "class=\"evento\""), 0);
  EXPECT_NE(html.find("No se encontro TRES.EST"), std::string::npos);
}

TEST_F(PlotCommand, AMissingOrMalformedInputIsAnInputOutputFailure) {
  std::filesystem::remove(Path("TRES_E.ADF"));
  Outcome missing = Plot({"TRES"});
  EXPECT_EQ(missing.status, kExitIoFailure);
  EXPECT_EQ(missing.err, "kirvo: file 'TRES_E.ADF'\nkirvo: Cannot open file: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(Path("TRES.html")));

  // Copying again overwrites what is there and brings back the deleted file, so each failure below
  // starts from an intact run.
  plot_test::CopyFixture(dir_.path());
  std::string powers = ReadFile(Path("TRES_P.ADF"));
  // The cut removes the last machine's column, leaving the time and two values: three fields where
  // four are expected.
  powers.resize(powers.size() - 13);  // the run stopped in the middle of the last line
  plot_test::WriteFile(Path("TRES_P.ADF"), powers);
  Outcome cut = Plot({"TRES"});
  EXPECT_EQ(cut.status, kExitIoFailure);
  EXPECT_EQ(cut.err,
            "kirvo: file 'TRES_P.ADF', line 13\n"
            "kirvo: Wrong number of fields: expected 4 (tiempo and 3 machines), found 3: "
            "'   0.500      0.000      0.000'\n");

  plot_test::CopyFixture(dir_.path());
  std::string est = ReadFile(Path("TRES.EST"));
  // The letter O replaces a zero and the width stays at eight characters, so the other columns do
  // not move and only this number is bad.
  est.replace(est.find("  0.1000"), 8, "  0.1O00");
  plot_test::WriteFile(Path("TRES.EST"), est);
  Outcome bad_case = Plot({"TRES"});
  EXPECT_EQ(bad_case.status, kExitIoFailure);
  EXPECT_EQ(bad_case.err,
            "kirvo: file 'TRES.EST', line 19\n"
            "kirvo: Bad value during floating point read: '  0.1O00'\n");
}

TEST_F(PlotCommand, ABadCommandLineIsStatusThreeWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{}, "kirvo plot: falta el nombre del caso"},
      {{"TRES", "OTRO"}, "kirvo plot: un solo caso, no tambien 'OTRO'"},
      {{"TRES", "--scale"}, "kirvo plot: opcion desconocida '--scale'"},
      {{"TRES", "--reference"}, "kirvo plot: falta el valor de --reference"},
      {{"TRES", "--reference", "0"},
       "kirvo plot: --reference necesita un numero de maquina desde 1, no '0'"},
      {{"TRES", "--reference", "2x"},
       "kirvo plot: --reference necesita un numero de maquina desde 1, no '2x'"},
      {{"TRES", "--reference", "4"}, "kirvo plot: --reference 4: la corrida tiene 3 maquinas"},
  };
  // The cases with a bad count, option or value need only the arguments, but "--reference 4" is a
  // well-formed number that is wrong only because this run has three machines. All of them must
  // print one specific line, then the usage, and nothing on standard output.
  for (const Case& c : cases) {
    Outcome o = Plot(c.args);
    EXPECT_EQ(o.status, kExitUsage) << c.first_line;
    EXPECT_EQ(o.err, c.first_line + "\n" + kPlotUsage);
    EXPECT_EQ(o.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("TRES.html")));

  // A name longer than 30 characters is refused, as by the dialogue.
  Outcome longer = Plot({std::string(31, 'A')});
  // This refusal has its own status, and its message comes without the usage text.
  EXPECT_EQ(longer.status, kExitRefused);
  EXPECT_EQ(longer.err,
            "kirvo plot: ERROR: EL NOMBRE DEL ARCHIVO FUENTE SUPERA LOS  30 CARACTERES ADMITIDOS\n");
}

TEST_F(PlotCommand, ANameOfThirtyCharactersAndTrailingBlanksIsAccepted) {
  std::string name(30, 'C');
  // Five result files are enough: the relative angles have no input file of their own, and no case
  // file is copied for this name.
  for (const char* suffix : {"_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF", "_P.ADF"}) {
    std::filesystem::copy_file(Path(std::string("TRES") + suffix), Path(name + suffix));
  }
  // With the three blanks the argument is 33 characters long, so it passes the limit of 30 only if
  // trailing blanks do not count. The output names below carry no blanks either.
  Outcome o = Plot({name + "   "});
  EXPECT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_TRUE(std::filesystem::exists(Path(name + ".html")));
  EXPECT_TRUE(std::filesystem::exists(Path(name + "_rel.svg")));
}

TEST_F(PlotCommand, HelpPrintsTheUsage) {
  Outcome o = Plot({"--help"});
  EXPECT_EQ(o.status, kExitNormal);
  // Requested help goes to standard output with a normal status, whereas the usage after a bad
  // command line goes to standard error.
  EXPECT_EQ(o.out, kPlotUsage);
}

TEST_F(PlotCommand, AnUnwritableOutputIsAnInputOutputFailure) {
  // A directory under that name makes opening it for writing fail whatever the user's permissions,
  // so the test also holds when run as root.
  std::filesystem::create_directory(Path("TRES_w.svg"));  // a folder stands where the file goes
  Outcome o = Plot({"TRES"});
  EXPECT_EQ(o.status, kExitIoFailure);
  EXPECT_EQ(o.err, "kirvo: file 'TRES_w.svg'\nkirvo: Cannot write file: Is a directory\n");
}

}  // namespace
}  // namespace kirvo
