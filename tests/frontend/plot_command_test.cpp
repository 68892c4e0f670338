/*
 * Runs the plot command inside the test process on the results of a three-machine case, TRES, and
 * checks its exit status, its exact output text and the files it leaves. Tests start from a copy
 * of the fixture in a scratch folder, may spoil one input with an edit, a cut or a removal, then
 * call the command through one helper and read back the page and the SVG files. Failures fall into
 * three statuses that the tests keep apart: an unreadable or unwritable file, results refused as
 * unfinished or out of date, and a bad command line. Tests that spoil several inputs in turn must
 * restore the fixture before each one, because the damage stays in the folder.
 */
#include "frontend/plot_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "plot/plot_fixture.h"

namespace kirvo {
namespace {

using plot_test::Outcome;
using plot_test::ReadFile;

// Calls RunPlot directly, without starting a program, so the arguments are those that would follow
// "kirvo plot" in a shell. A name with blanks needs no quoting here.
Outcome Plot(std::vector<std::string> args) {
  return plot_test::RunCaptured(RunPlot, "plot", std::move(args));
}

// The tests pass bare case names and look for the output under Path(), so they rely on the
// commands running with the fixture folder as working directory.
class PlotCommand : public plot_test::FixtureFolderTest {};

TEST_F(PlotCommand, WritesThePageAndSixSvgFilesAndListsThem) {
  Outcome o = Plot({"TRES"});
  EXPECT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_EQ(o.err, "");
  // The order is part of the check: the page first, then the charts in the order d, rel, w, a, E,
  // P.
  EXPECT_EQ(o.out,
            "TRES.html\nTRES_d.svg\nTRES_rel.svg\nTRES_w.svg\nTRES_a.svg\nTRES_E.svg\nTRES_P.svg\n");
  std::string html = ReadFile(Path("TRES.html"));
  EXPECT_NE(html.find("Angulos relativos a GEN_1"), std::string::npos);
  // Six interactive charts, each with its SVG file in its place without scripts.
  EXPECT_EQ(plot_test::CountOf(html, "<div class=\"interactivo\""), 6);
  // The page may only refer to the SVG files by src, which the loop below checks name by name; a
  // drawing copied into a figure would fail here.
  for (const std::string& figure : plot_test::Between(html, "<figure", "</figure>")) {
    EXPECT_EQ(figure.find("<svg"), std::string::npos) << figure;
  }
  const std::pair<const char*, const char*> svgs[] = {
      {"TRES_d.svg", "Angulos de rotor"},    {"TRES_rel.svg", "Angulos relativos a GEN_1"},
      {"TRES_w.svg", "Desviacion de velocidad"}, {"TRES_a.svg", "Aceleracion"},
      {"TRES_E.svg", "Potencia electrica"},  {"TRES_P.svg", "Potencia acelerante"},
  };
  for (const auto& [file, title] : svgs) {
    std::string svg = ReadFile(Path(file));
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg", 0), 0u) << file;
    // Comparing with a list of one element also requires that the title class occurs exactly once
    // in each file.
    EXPECT_EQ(plot_test::Between(svg, "class=\"titulo\">", "<"), std::vector<std::string>{title});
    EXPECT_NE(html.find(std::string("src=\"") + file + "\""), std::string::npos) << file;
  }
}

TEST_F(PlotCommand, TheReferenceIsAMachineByNumberOrNameOrTheCentreOfInertia) {
  struct Case {
    std::vector<std::string> args;
    const char* title;
    const char* stem;  // of the files written
  };
  // The stem comes from the machine found, not from the text typed: 3 and maq3 both give MAQ3, and
  // the blank in G2 NORTE becomes an underscore. Asking for machine 1 gives its own set of files,
  // although the default reference is that same machine.
  const Case cases[] = {
      {{"TRES", "--reference", "3"}, "Angulos relativos a MAQ3", "TRES_ref_MAQ3"},
      {{"--reference=3", "TRES"}, "Angulos relativos a MAQ3", "TRES_ref_MAQ3"},
      {{"TRES", "--reference", "G2 NORTE"}, "Angulos relativos a G2 NORTE", "TRES_ref_G2_NORTE"},
      {{"TRES", "--reference=maq3"}, "Angulos relativos a MAQ3", "TRES_ref_MAQ3"},
      {{"TRES", "--reference", "coi"}, "Angulos relativos al centro de inercia", "TRES_ref_coi"},
      {{"TRES", "--reference", "1"}, "Angulos relativos a GEN_1", "TRES_ref_GEN_1"},
  };
  // The default page must exist before the loop, so that the comparison at the end can show that
  // no other reference wrote over it.
  ASSERT_EQ(Plot({"TRES"}).status, kExitNormal);
  const std::string page = ReadFile(Path("TRES.html"));
  const std::string rel = ReadFile(Path("TRES_rel.svg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    Outcome o = Plot(c.args);
    EXPECT_EQ(o.status, kExitNormal) << o.err;
    const std::string stem = c.stem;
    EXPECT_EQ(o.out, stem + ".html\n" + stem + "_d.svg\n" + stem + "_rel.svg\n" + stem +
                         "_w.svg\n" + stem + "_a.svg\n" + stem + "_E.svg\n" + stem + "_P.svg\n");
    EXPECT_EQ(plot_test::Between(ReadFile(Path(stem + "_rel.svg")), "class=\"titulo\">", "<"),
              std::vector<std::string>{c.title});
    EXPECT_NE(ReadFile(Path(stem + ".html")).find("src=\"" + stem + "_rel.svg\""),
              std::string::npos);
  }
  // The page of the default reference is left as it was.
  EXPECT_EQ(ReadFile(Path("TRES.html")), page);
  EXPECT_EQ(ReadFile(Path("TRES_rel.svg")), rel);
}

// The centre of inertia weighs each angle by its machine's H (23.64, 6.40
// and 3.01 in TRES.EST): at 0 s the angles are 25, 12 and -8 degrees.
TEST_F(PlotCommand, TheCentreOfInertiaWeighsTheAnglesByH) {
  Outcome o = Plot({"TRES", "--reference", "COI"});
  ASSERT_EQ(o.status, kExitNormal) << o.err;
  std::string html = ReadFile(Path("TRES_ref_coi.html"));
  // (591.00 + 76.80 - 24.08) / 33.05 = 19.477 degrees, so the first relative angle of machine 1
  // should be about 5.523. The light third machine pulls the centre down only a little; a plain
  // mean would give 9.667.
  const double centre = (23.64 * 25.0 + 6.40 * 12.0 + 3.01 * -8.0) / (23.64 + 6.40 + 3.01);
  char first[64];
  std::snprintf(first, sizeof first, "\"key\":\"rel\"");
  std::size_t rel = html.find(first);
  ASSERT_NE(rel, std::string::npos);
  // The search starts at the key of the relative chart because the other charts have a "y" array
  // too.
  std::size_t y = html.find("\"y\":[[", rel);
  ASSERT_NE(y, std::string::npos);
  // The 6 skips the searched text itself, "y":[[ with its quotes, and strtod then stops at the
  // comma after the first sample of the first machine.
  EXPECT_NEAR(std::strtod(html.c_str() + y + 6, nullptr), 25.0 - centre, 1e-4);
}

// A case file that is absent does not block the plot: the curves come from the result files, and
// the page says that the case was not found. A case file that is present but disagrees with the
// results is refused, as a later test shows.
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
  EXPECT_EQ(missing.err, "kirvo plot: falta TRES_E.ADF: el caso TRES no se ha corrido; corralo "
                         "primero (kirvo TRES)\n");
  EXPECT_FALSE(std::filesystem::exists(Path("TRES.html")));

  plot_test::CopyFixture(dir_.path());
  std::string powers = ReadFile(Path("TRES_P.ADF"));
  // The 13 characters are the last field, 11 columns wide, and its CR LF. What stays is a line of
  // 30 columns, the time and two machines, with no line end, and that missing end is what marks
  // the run as unfinished.
  powers.resize(powers.size() - 13);  // the run stopped in the middle of the last line
  plot_test::WriteFile(Path("TRES_P.ADF"), powers);
  Outcome cut = Plot({"TRES"});
  EXPECT_EQ(cut.status, kExitRefused);
  EXPECT_EQ(cut.err,
            "kirvo plot: TRES_P.ADF termina a mitad de una linea: la corrida no termino\n"
            "kirvo plot: corra de nuevo el caso (kirvo TRES) o use --force\n");
  // The same line whole but short of a field is a malformed file.
  plot_test::WriteFile(Path("TRES_P.ADF"), powers + "\r\n");
  Outcome malformed = Plot({"TRES"});
  EXPECT_EQ(malformed.status, kExitIoFailure);
  EXPECT_EQ(malformed.err,
            "kirvo: file 'TRES_P.ADF', line 13\n"
            "kirvo: Wrong number of fields: expected 4 (tiempo and 3 machines), found 3: "
            "'   0.500      0.000      0.000'\n");

  // Puts back the whole TRES_P.ADF, which would otherwise fail before the case file is reached.
  plot_test::CopyFixture(dir_.path());
  std::string est = ReadFile(Path("TRES.EST"));
  // A letter O replaces a zero. The new text is as wide as the old one, so the other fields keep
  // their columns and only this number is bad.
  est.replace(est.find("  0.1000"), 8, "  0.1O00");
  plot_test::WriteFile(Path("TRES.EST"), est);
  Outcome bad_case = Plot({"TRES"});
  EXPECT_EQ(bad_case.status, kExitIoFailure);
  EXPECT_EQ(bad_case.err,
            "kirvo: file 'TRES.EST', line 19\n"
            "kirvo: Bad value during floating point read: '  0.1O00'\n");
}

TEST_F(PlotCommand, ABadCommandLineIsStatusThreeWithWhereTheHelpIs) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  // References 0 and 4 are the values just outside the machines 1 to 3, and 2x checks that a
  // number followed by other text is not taken as machine 2.
  const Case cases[] = {
      {{}, "kirvo plot: falta el nombre del caso"},
      {{"TRES", "OTRO"}, "kirvo plot: un solo caso, no tambien 'OTRO'"},
      {{"TRES", "--scale"}, "kirvo plot: opcion desconocida '--scale'"},
      {{"TRES", "--reference"}, "kirvo plot: falta el valor de --reference"},
      {{"TRES", "--reference", "0"}, "kirvo plot: --reference 0: la corrida tiene 3 maquinas"},
      {{"TRES", "--reference", "2x"},
       "kirvo plot: --reference '2x': no es un numero de maquina, ni 'coi', ni una de las "
       "maquinas de la corrida (GEN_1, G2 NORTE, MAQ3)"},
      {{"TRES", "--reference", "4"}, "kirvo plot: --reference 4: la corrida tiene 3 maquinas"},
      {{"TRES", "--threshold", "-5"},
       "kirvo plot: --threshold necesita un numero positivo de grados, no '-5'"},
      {{"TRES", "--force=si"}, "kirvo plot: --force no lleva valor"},
  };
  for (const Case& c : cases) {
    Outcome o = Plot(c.args);
    EXPECT_EQ(o.status, kExitUsage) << c.first_line;
    EXPECT_EQ(o.err, c.first_line + " (vea kirvo plot --help)\n");
    EXPECT_EQ(o.out, "");
  }
  // One check after the loop is enough, since a page written by any of the cases would still be
  // there.
  EXPECT_FALSE(std::filesystem::exists(Path("TRES.html")));

  // A name longer than 30 characters is refused, as by the dialogue.
  Outcome longer = Plot({std::string(31, 'A')});
  EXPECT_EQ(longer.status, kExitRefused);
  EXPECT_EQ(longer.err,
            "kirvo plot: ERROR: EL NOMBRE DEL ARCHIVO FUENTE SUPERA LOS  30 CARACTERES ADMITIDOS\n");
}

TEST_F(PlotCommand, ANameOfThirtyCharactersAndTrailingBlanksIsAccepted) {
  std::string name(30, 'C');
  // Only the results and the report are copied, not the case file, so the plot runs without
  // comparing the two.
  for (const char* suffix : {"_d.ADF", "_w.ADF", "_a.ADF", "_E.ADF", "_P.ADF", ".SAL"}) {
    std::filesystem::copy_file(Path(std::string("TRES") + suffix), Path(name + suffix));
  }
  // The argument has 33 characters. It passes because the trailing blanks do not count towards the
  // limit of 30, and the output names do not carry them either.
  Outcome o = Plot({name + "   "});
  EXPECT_EQ(o.status, kExitNormal) << o.err;
  EXPECT_TRUE(std::filesystem::exists(Path(name + ".html")));
  EXPECT_TRUE(std::filesystem::exists(Path(name + "_rel.svg")));
}

// Results that are not those of a finished run of the case file as it is
// now are refused (status 2) unless --force, which draws them with a note.
TEST_F(PlotCommand, StaleOrPartialResultsAreRefusedUnlessForced) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
    // Expected twice: in the error message of the refusal and, word for word, in the note on the
    // forced page.
    std::string reason;
  };
  // Changes the first occurrence only. The ASSERT leaves just this lambda, so a text that is not
  // found is reported as a failure but the case still goes on with the file unspoiled.
  auto edit = [](const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file);
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    plot_test::WriteFile(file, text);
  };
  // Each entry breaks one agreement between the case file, the report and the curves. The edits
  // keep the width of the text they replace, because the case file is read by columns.
  const Case cases[] = {
      {"no report", [](const auto& dir) { std::filesystem::remove(dir / "TRES.SAL"); },
       "falta el informe TRES.SAL: no se sabe si la corrida termino"},
      {"report without its end line",
       [](const auto& dir) {
         plot_test::WriteFile(dir / "TRES.SAL", "\r\n PERIODO 2\r\n   0.150   1.0\r\n");
       },
       "el informe TRES.SAL no termina con la linea de fin del caso: la corrida no termino"},
      {"a generator renamed",
       [&](const auto& dir) { edit(dir / "TRES.EST", "MAQ3    BARRA3", "MAQ4    BARRA3"); },
       "TRES_d.ADF no nombra los generadores de TRES.EST"},
      {"a case the study would refuse",
       [&](const auto& dir) { edit(dir / "TRES.EST", "MAQ3    BARRA3", "MAQ3    BARRA9"); },
       "TRES.EST seria rechazado: GENERADOR 3 (LINEA 16 DEL ARCHIVO): LA BARRA 'BARRA9' NO "
       "EXISTE"},
      {"a longer run",
       [&](const auto& dir) { edit(dir / "TRES.EST", "     0.4    0.05", "     0.5    0.05"); },
       "TRES_d.ADF tiene 11 muestras y los periodos de TRES.EST escriben 12"},
      {"another step",
       [&](const auto& dir) {
         edit(dir / "TRES.EST", "     0.0    0.05       0       0CN",
              "     0.0    0.04       0       0CN");
       },
       "TRES_d.ADF: la muestra 2 lleva el tiempo 0.050 y los periodos de TRES.EST la ponen en "
       "0.040"},
      {"case file written after the report",
       [](const auto& dir) {
         // The contents stay valid and only the date changes. It is set from the report's own
         // time, so the result does not depend on how fast the files were copied or on the
         // resolution of the file system's clock.
         std::filesystem::last_write_time(
             dir / "TRES.EST",
             std::filesystem::last_write_time(dir / "TRES.SAL") + std::chrono::minutes(5));
       },
       "TRES.EST se modifico despues de la corrida que escribio TRES.SAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plot_test::CopyFixture(dir_.path());
    c.spoil(dir_.path());
    // The forced run of the previous case left a page, which would make the check that a refusal
    // writes nothing fail. On the first pass there is nothing to remove, and that is not an error.
    std::filesystem::remove(Path("TRES.html"));
    Outcome refused = Plot({"TRES"});
    EXPECT_EQ(refused.status, kExitRefused);
    EXPECT_EQ(refused.err, "kirvo plot: " + c.reason +
                               "\nkirvo plot: corra de nuevo el caso (kirvo TRES) o use --force\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(Path("TRES.html")));

    // Runs on the same spoiled folder, so --force alone makes the difference.
    Outcome forced = Plot({"TRES", "--force"});
    EXPECT_EQ(forced.status, kExitNormal) << forced.err;
    EXPECT_NE(ReadFile(Path("TRES.html")).find("<li>Con --force, a pesar de que " + c.reason),
              std::string::npos);
  }
}

TEST_F(PlotCommand, HelpPrintsTheUsage) {
  Outcome o = Plot({"--help"});
  EXPECT_EQ(o.status, kExitNormal);
  EXPECT_EQ(o.out, kPlotUsage);
}

TEST_F(PlotCommand, AnUnwritableOutputIsAnInputOutputFailure) {
  // A folder of that name cannot be opened for writing by any user, whereas a read-only permission
  // would not stop root.
  std::filesystem::create_directory(Path("TRES_w.svg"));  // a folder stands where the file goes
  Outcome o = Plot({"TRES"});
  EXPECT_EQ(o.status, kExitIoFailure);
  EXPECT_EQ(o.err, "kirvo: file 'TRES_w.svg'\nkirvo: Cannot write file: Is a directory\n");
}

}  // namespace
}  // namespace kirvo
