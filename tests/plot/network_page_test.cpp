// The page of a network run: the angles against the centre of inertia of
// the machines still in the network, the machines of largest swing, and a
// page that names them and draws the others faint.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plot/network_page.h"
#include "sparse/network_results_writer.h"
#include "testing/files.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;

constexpr double kRadians = std::numbers::pi / 180.0;

// Writes a run of four machines whose angles (degrees) are given per
// sample at t = 0, 0.1, 0.2, ...; machine 2 is tripped at trip.
void WriteRun(const fs::path& path, const std::vector<std::vector<double>>& angles, double trip) {
  NetworkResultsPlan plan;
  plan.path = path.string();
  plan.machine_names = {"G1", "G2", "G3", "G4"};
  plan.inertia = {1.0, 3.0, 2.0, 4.0};
  plan.trip_time = {99.0, 99.0, trip, 99.0};
  plan.save_every = 1;
  NetworkResultsWriter writer(plan);
  const std::vector<double> zero(4, 0.0);
  for (std::size_t i = 0; i < angles.size(); ++i) {
    std::vector<double> delta;
    for (double a : angles[i]) delta.push_back(a * kRadians);
    writer.Sample({.time = 0.1 * static_cast<double>(i), .steps = static_cast<long>(i),
                   .delta = delta, .omega = zero, .pe = zero, .pm = zero, .voltage = {}});
  }
  writer.Finish({{kAttributeNetwork, std::string("red.m")},
                 {kAttributeVerdict, std::string("ESTABLE")},
                 {kAttributeCriterion, std::string("relative")},
                 {kAttributeThreshold, 180.0},
                 {kAttributeStep, 0.1}});
}

TEST(NetworkPage, AnglesAgainstTheCentreOfInertiaOfTheMachinesStillInTheNetwork) {
  testing::ScratchFolder folder;
  const std::vector<std::vector<double>> angles = {
      {10.0, 20.0, 30.0, 40.0}, {12.0, 18.0, 90.0, 41.0}, {14.0, 16.0, 170.0, 42.0}};
  WriteRun(folder / "red.h5", angles, 0.15);
  const NetworkResultsReader r((folder / "red.h5").string());
  const std::vector<std::vector<double>> theta = CentreOfInertiaAngles(r);
  ASSERT_EQ(theta.size(), 4u);
  const std::vector<double> h = {1.0, 3.0, 2.0, 4.0};
  for (std::size_t i = 0; i < angles.size(); ++i) {
    // Before the trip (t = 0, 0.1), every machine; after it (0.2), G3 left
    // out and drawn no more.
    const bool all = i < 2;
    double weighted = 0.0, total = 0.0;
    for (std::size_t m = 0; m < 4; ++m) {
      if (!all && m == 2) continue;
      // Each angle as the file keeps it: through radians and back.
      const double a = angles[i][m] * kRadians * (180.0 / std::numbers::pi);
      weighted += h[m] * a;
      total += h[m];
    }
    for (std::size_t m = 0; m < 4; ++m) {
      const double a = angles[i][m] * kRadians * (180.0 / std::numbers::pi);
      if (!all && m == 2) {
        EXPECT_TRUE(std::isnan(theta[m][i])) << i;
      } else {
        EXPECT_DOUBLE_EQ(theta[m][i], a - weighted / total) << m << " at " << i;
      }
    }
  }
}

TEST(NetworkPage, LargestSwingsComeFirstAndTiesKeepTheFilesOrder) {
  const std::vector<std::vector<double>> theta = {
      {0.0, 1.0, -1.0},          // swing 2
      {5.0, -5.0, 0.0},          // 10
      {0.0, 2.0, std::nan("")},  // 2, a gap ignored
      {3.0, 3.0, 3.0},           // 0
      {-4.0, 6.0, 0.0},          // 10
  };
  std::vector<double> swing;
  EXPECT_EQ(LargestSwings(theta, 3, swing), (std::vector<std::size_t>{1, 4, 0}));
  EXPECT_EQ(swing, (std::vector<double>{2.0, 10.0, 2.0, 0.0, 10.0}));
  EXPECT_EQ(LargestSwings(theta, 10, swing).size(), 5u);
}

TEST(NetworkPage, NamesTheMachinesOfLargestSwingAndDrawsTheRestFaint) {
  testing::ScratchFolder folder;
  // Twelve machines, machine k swinging out by k squared degrees and back.
  NetworkResultsPlan plan;
  plan.path = (folder / "doce.h5").string();
  for (int k = 1; k <= 12; ++k) plan.machine_names.push_back("G" + std::to_string(k));
  plan.inertia.assign(12, 1.0);
  plan.trip_time.assign(12, 99.0);
  plan.save_every = 1;
  plan.events = {{0.1, "fault", "falla trifasica en la barra 7"}};
  plan.event_times = {0.1};
  {
    NetworkResultsWriter writer(plan);
    const std::vector<double> zero(12, 0.0);
    for (int i = 0; i < 3; ++i) {
      std::vector<double> delta;
      for (int k = 1; k <= 12; ++k) delta.push_back((i == 1 ? k * k : 0) * kRadians);
      writer.Sample({.time = 0.1 * i, .steps = i, .delta = delta, .omega = zero, .pe = zero,
                     .pm = zero, .voltage = {}});
    }
    writer.Finish({{kAttributeNetwork, std::string("doce.m")},
                   {kAttributeVerdict, std::string("ESTABLE")},
                   {kAttributeCriterion, std::string("relative")},
                   {kAttributeThreshold, 180.0},
                   {kAttributeStep, 0.1}});
  }
  const NetworkResultsReader r(plan.path);
  const std::string page = RenderNetworkPage("doce", r);
  // The ten that the page names: the largest swings against the centre of
  // inertia (the two functions above), which are not simply the largest k.
  std::vector<double> swing;
  std::vector<std::string> expected;
  for (std::size_t k : LargestSwings(CentreOfInertiaAngles(r), 10, swing)) {
    expected.push_back("G" + std::to_string(k + 1));
  }
  ASSERT_EQ(expected.size(), 10u);
  EXPECT_NE(expected, (std::vector<std::string>{"G12", "G11", "G10", "G9", "G8", "G7", "G6", "G5",
                                                 "G4", "G3"}));
  std::vector<std::string> listed;
  for (std::size_t at = 0; (at = page.find("</span></td><td>", at)) != std::string::npos;) {
    at += 16;
    listed.push_back(page.substr(at, page.find('<', at) - at));
  }
  EXPECT_EQ(listed, expected);
  // The data block: the named curves with their names, two faint ones.
  const std::size_t faint = page.find("\"faint\":{");
  const std::size_t named = page.find("\"named\":{");
  ASSERT_NE(faint, std::string::npos);
  ASSERT_NE(named, std::string::npos);
  const std::string faint_block = page.substr(faint, named - faint);
  EXPECT_NE(faint_block.find("\"y\":[["), std::string::npos);
  // Each faint curve opens a bracket inside "y":[ ... ].
  std::size_t faint_curves = 0;
  for (std::size_t at = faint_block.find("\"y\":[") + 5;
       (at = faint_block.find('[', at)) != std::string::npos; ++at) {
    ++faint_curves;
  }
  EXPECT_EQ(faint_curves, 2u);
  EXPECT_NE(page.find("\"names\":[\"" + expected[0] + "\",\"" + expected[1] + "\""),
            std::string::npos);
  EXPECT_NE(page.find("VEREDICTO: ESTABLE"), std::string::npos);
  EXPECT_NE(page.find("t = 0.100 s: falla trifasica en la barra 7"), std::string::npos);
  EXPECT_EQ(page.find("fetch("), std::string::npos);
}

// A run drawn from memory gives the page of the same run read from NAME.h5,
// byte for byte, and its own notes lead the list.
TEST(NetworkPage, ARunFromMemoryDrawsThePageOfItsFile) {
  testing::ScratchFolder folder;
  const std::vector<std::vector<double>> angles = {
      {10.0, 20.0, 30.0, 40.0}, {12.0, 18.0, 90.0, 41.0}, {14.0, 16.0, 170.0, 42.0},
      {15.0, 15.0, 250.0, 43.0}};
  WriteRun(folder / "red.h5", angles, 0.25);
  const NetworkResultsReader r((folder / "red.h5").string());
  NetworkPageRun run;
  run.network = "red.m";
  run.verdict = "ESTABLE";
  run.relative = true;
  run.threshold = 180.0;
  run.step = 0.1;
  run.save_every = 1;
  run.machine_names = {"G1", "G2", "G3", "G4"};
  run.inertia = {1.0, 3.0, 2.0, 4.0};
  run.trip_time = {99.0, 99.0, 0.25, 99.0};
  run.angle.assign(4, {});
  for (std::size_t i = 0; i < angles.size(); ++i) {
    run.times.push_back(0.1 * static_cast<double>(i));
    // As the file keeps it: through radians and back.
    for (std::size_t m = 0; m < 4; ++m) {
      run.angle[m].push_back(angles[i][m] * kRadians * (180.0 / std::numbers::pi));
    }
  }
  run.speed = [](std::size_t, std::vector<double>& out) { out.assign(4, 0.0); };
  CentreOfInertia(run);
  const std::vector<std::vector<double>> theta = CentreOfInertiaAngles(r);
  for (std::size_t m = 0; m < 4; ++m) {
    for (std::size_t i = 0; i < angles.size(); ++i) {
      // G3 out of the network from its trip on: NaN in both.
      if (m == 2 && i == 3) {
        EXPECT_TRUE(std::isnan(run.angle[m][i]) && std::isnan(theta[m][i]));
      } else {
        EXPECT_EQ(run.angle[m][i], theta[m][i]) << m << " at " << i;
      }
    }
  }
  const std::string page = RenderNetworkPage("red", run);
  EXPECT_EQ(page, RenderNetworkPage("red", r));
  run.lead_notes = {"Contingencia 3 del cribado"};
  const std::string noted = RenderNetworkPage("red", run);
  EXPECT_NE(noted.find("<ul class=\"notas\">\n<li>Contingencia 3 del cribado</li>\n<li>4 maquinas"),
            std::string::npos);
}

}  // namespace
}  // namespace kirvo
