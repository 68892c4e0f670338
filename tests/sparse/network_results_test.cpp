// The results file of a network run: what the writer keeps of a stream of
// samples (every so many steps, each event instant's first sample, the
// last one), that the reader gives it back exactly, that the file takes
// its name only when complete, and that the reader refuses files that are
// cut, foreign or missing a part, naming the file.
#include <hdf5.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "sparse/network_results_reader.h"
#include "sparse/network_results_writer.h"
#include "testing/files.h"
#include "units/study_units.h"

namespace kirvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMachines = 3;
constexpr std::size_t kNodes = 4;

// The sample after `steps` steps of a made-up run, each value a function
// of the step and the item so that any mix-up shows.
struct MadeUpSample {
  std::vector<double> delta, omega, pe, pm;
  std::vector<std::complex<double>> voltage;
  SparseSample sample;

  MadeUpSample(long steps, double time) {
    for (std::size_t m = 0; m < kMachines; ++m) {
      delta.push_back(0.001 * steps + 0.1 * m);
      omega.push_back(-0.5 * steps + m);
      pe.push_back(10.0 * m + 0.25 * steps);
      pm.push_back(7.0 + m);
    }
    for (std::size_t n = 0; n < kNodes; ++n) {
      voltage.push_back(std::polar(1.0 + 0.01 * n, 0.002 * steps - 0.1 * n));
    }
    sample = {.time = time, .steps = steps, .delta = delta, .omega = omega, .pe = pe, .pm = pm,
              .voltage = voltage};
  }
};

NetworkResultsPlan Plan(const fs::path& path, long save_every, std::vector<double> event_times,
                        long samples_hint = 0) {
  NetworkResultsPlan p;
  p.samples_hint = samples_hint;
  p.path = path.string();
  p.machine_names = {"G1", "G2:2", "G30"};
  p.inertia = {2.0, 3.5, 10.0};
  p.trip_time = {99.0, 0.25, 99.0};
  p.bus_numbers = {30, 7};
  p.bus_nodes = {3, 1};
  p.save_every = save_every;
  p.event_times = event_times;
  for (double t : event_times) p.events.push_back({t, "fault", "falla trifasica en la barra 7"});
  return p;
}

const std::vector<NetworkAttribute> kAttributes = {
    {kAttributeNetwork, std::string("red.m")},  {kAttributeVerdict, std::string("ESTABLE")},
    {kAttributeCriterion, std::string("relative")}, {kAttributeThreshold, 180.0},
    {kAttributeStep, 0.001},                    {kAttributeStepsTaken, 1000L},
};

// Writes `steps` steps of h = 0.001 s (samples 0 .. steps) and finishes.
void WriteRun(const fs::path& path, long steps, long save_every,
              const std::vector<double>& event_times, long samples_hint = 0) {
  NetworkResultsWriter writer(Plan(path, save_every, event_times, samples_hint));
  for (long s = 0; s <= steps; ++s) {
    const MadeUpSample made(s, 0.001 * s);
    ASSERT_TRUE(writer.Sample(made.sample));
  }
  writer.Finish(kAttributes);
}

TEST(NetworkResults, KeepsEverySoManyStepsEachEventsFirstSampleAndTheLastAndReadsThemBack) {
  // More kept samples than two chunks (a chunk of three machines holds
  // 8192, or the samples the run was expected to keep: a hint that falls
  // short gives many chunks), an event between two kept samples, an event
  // on a kept one, a run whose last step is not a multiple.
  const struct {
    long steps, save_every;
    std::vector<double> events;
    long hint;
  } cases[] = {
      {1000, 7, {0.1005, 0.35}, 0},
      {1000, 7, {0.1005, 0.35}, 10},
      {20000, 1, {}, 0},
      {64, 64, {}, 3},
      {500, 1000, {0.2}, 0},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const fs::path path = folder / "red.h5";
    WriteRun(path, c.steps, c.save_every, c.events, c.hint);
    // The steps that should be there, by the rule itself.
    std::vector<long> expected;
    std::size_t next_event = 0;
    for (long s = 0; s <= c.steps; ++s) {
      bool keep = s % c.save_every == 0 || s == c.steps;
      while (next_event < c.events.size() && c.events[next_event] <= 0.001 * s) {
        keep = true;
        ++next_event;
      }
      if (keep) expected.push_back(s);
    }
    const NetworkResultsReader r(path.string());
    ASSERT_EQ(r.samples(), expected.size()) << c.steps << " every " << c.save_every;
    EXPECT_EQ(r.machine_names(), (std::vector<std::string>{"G1", "G2:2", "G30"}));
    EXPECT_EQ(r.inertia(), (std::vector<double>{2.0, 3.5, 10.0}));
    EXPECT_EQ(r.trip_time(), (std::vector<double>{99.0, 0.25, 99.0}));
    EXPECT_EQ(r.bus_numbers(), (std::vector<long>{30, 7}));
    EXPECT_EQ(r.events().size(), c.events.size());
    EXPECT_EQ(r.Text(kAttributeVerdict), "ESTABLE");
    EXPECT_EQ(r.Number(kAttributeThreshold), 180.0);
    EXPECT_EQ(r.Whole(kAttributeStepsTaken), 1000);
    EXPECT_EQ(r.Whole(kAttributeSaveEvery), c.save_every);
    std::vector<double> angle, speed, pe, pm, vm, va;
    r.ReadRows(NetworkQuantity::kAngle, 0, r.samples(), angle);
    r.ReadRows(NetworkQuantity::kSpeed, 0, r.samples(), speed);
    r.ReadRows(NetworkQuantity::kElectricalPower, 0, r.samples(), pe);
    r.ReadRows(NetworkQuantity::kMechanicalPower, 0, r.samples(), pm);
    r.ReadRows(NetworkQuantity::kBusMagnitude, 0, r.samples(), vm);
    r.ReadRows(NetworkQuantity::kBusAngle, 0, r.samples(), va);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const MadeUpSample made(expected[i], 0.001 * expected[i]);
      ASSERT_EQ(r.times()[i], 0.001 * expected[i]) << i;
      for (std::size_t m = 0; m < kMachines; ++m) {
        EXPECT_EQ(angle[i * kMachines + m], made.delta[m] * (180.0 / std::numbers::pi));
        EXPECT_EQ(speed[i * kMachines + m], made.omega[m]);
        EXPECT_EQ(pe[i * kMachines + m], made.pe[m]);
        EXPECT_EQ(pm[i * kMachines + m], made.pm[m]);
      }
      // Bus 30 is node 3, bus 7 node 1.
      EXPECT_EQ(vm[i * 2 + 0], std::abs(made.voltage[3]));
      EXPECT_EQ(va[i * 2 + 1], std::arg(made.voltage[1]) * (180.0 / std::numbers::pi));
    }
    std::vector<double> curve;
    r.ReadCurve(NetworkQuantity::kElectricalPower, 2, curve);
    ASSERT_EQ(curve.size(), expected.size());
    EXPECT_EQ(curve.back(), MadeUpSample(expected.back(), 0).pe[2]);
  }
}

TEST(NetworkResults, FileTakesItsNameOnlyWhenCompleteAndAnUnfinishedOneLeavesNothing) {
  ScratchFolder folder;
  const fs::path path = folder / "red.h5";
  WriteFile(path, "the old results");
  {
    NetworkResultsWriter writer(Plan(path, 1, {}));
    for (long s = 0; s < 200; ++s) writer.Sample(MadeUpSample(s, 0.001 * s).sample);
    EXPECT_TRUE(fs::exists(writer.temporary_path()));
    EXPECT_EQ(fs::path(writer.temporary_path()).parent_path(), folder.path());
    EXPECT_EQ(ReadFile(path), "the old results");
  }
  // Destroyed before Finish: the old file as it was, no temporary file.
  EXPECT_EQ(folder.Files(), std::set<std::string>{"red.h5"});
  EXPECT_EQ(ReadFile(path), "the old results");
  WriteRun(path, 200, 1, {});
  EXPECT_EQ(folder.Files(), std::set<std::string>{"red.h5"});
  EXPECT_EQ(NetworkResultsReader(path.string()).samples(), 201u);
}

// The engine solves every bus only for a sink that asks (a whole solution
// per step costs more than the machines' buses alone).
TEST(NetworkResults, AsksForTheBusesVoltagesOnlyWhenItSavesBuses) {
  ScratchFolder folder;
  NetworkResultsPlan with = Plan(folder / "a.h5", 1, {});
  NetworkResultsPlan without = Plan(folder / "b.h5", 1, {});
  without.bus_numbers.clear();
  without.bus_nodes.clear();
  EXPECT_TRUE(NetworkResultsWriter(with).WantsBusVoltages());
  EXPECT_FALSE(NetworkResultsWriter(without).WantsBusVoltages());
}

TEST(NetworkResults, SameSamplesGiveTheSameBytes) {
  ScratchFolder folder;
  WriteRun(folder / "a.h5", 300, 3, {0.1});
  WriteRun(folder / "b.h5", 300, 3, {0.1});
  EXPECT_EQ(ReadFile(folder / "a.h5"), ReadFile(folder / "b.h5"));
}

// The refusal of the reader, or "" when it reads the file.
std::string Refusal(const fs::path& path) {
  try {
    NetworkResultsReader r(path.string());
    return "";
  } catch (const StudyStopped& s) {
    EXPECT_EQ(s.kind, StudyStopped::Kind::kRefused);
    return s.reason;
  }
}

// Edits a complete file through the HDF5 library.
template <typename Edit>
void EditFile(const fs::path& path, Edit edit) {
  const hid_t f = H5Fopen(path.string().c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  edit(f);
  H5Fclose(f);
}

TEST(NetworkResults, ReaderRefusesCutForeignAndIncompleteFilesNamingThem) {
  ScratchFolder folder;
  const fs::path good = folder / "good.h5";
  WriteRun(good, 1000, 1, {0.1});
  ASSERT_EQ(Refusal(good), "");
  const std::string bytes = ReadFile(good);
  const struct {
    const char* name;
    std::string expected;  // in the refusal, after the file's name
  } cases[] = {
      {"half", "no es un archivo HDF5 entero"},
      {"last_byte", "no es un archivo HDF5 entero"},
      {"text", "no es un archivo HDF5 entero"},
      {"foreign", "no es un archivo de resultados de kirvo run"},
      {"no_pe", "falta /machines/pe_pu"},
      {"short_pm", "/machines/pm_pu tiene 500 muestras de 3 elementos, no 1001 de 3"},
      {"no_verdict", "falta el atributo verdict"},
      {"unordered", "/time_s no da tiempos en orden (muestra 3)"},
      // A billion samples declared, none stored: refused before anything
      // is read into memory.
      {"huge", "/time_s esta incompleto"},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / (std::string(c.name) + ".h5");
    const std::string name = c.name;
    if (name == "half") WriteFile(path, bytes.substr(0, bytes.size() / 2));
    if (name == "last_byte") WriteFile(path, bytes.substr(0, bytes.size() - 1));
    if (name == "text") WriteFile(path, "t [s],DELTA G1 [grados]\n0,1\n");
    if (name == "foreign") {
      const hid_t f = H5Fcreate(path.string().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
      const hsize_t n[1] = {4};
      const hid_t space = H5Screate_simple(1, n, nullptr);
      const hid_t d = H5Dcreate2(f, "time_s", H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT,
                                 H5P_DEFAULT);
      H5Dclose(d);
      H5Sclose(space);
      H5Fclose(f);
    }
    if (name == "no_pe" || name == "short_pm" || name == "no_verdict" || name == "unordered" ||
        name == "huge") {
      WriteFile(path, bytes);
      EditFile(path, [&](hid_t f) {
        if (name == "no_pe") H5Ldelete(f, "/machines/pe_pu", H5P_DEFAULT);
        if (name == "no_verdict") H5Adelete(f, kAttributeVerdict);
        if (name == "huge") {
          const hid_t d = H5Dopen2(f, "/time_s", H5P_DEFAULT);
          const hsize_t dims[1] = {1000000000};
          H5Dset_extent(d, dims);
          H5Dclose(d);
        }
        if (name == "short_pm") {
          const hid_t d = H5Dopen2(f, "/machines/pm_pu", H5P_DEFAULT);
          const hsize_t dims[2] = {500, 3};
          H5Dset_extent(d, dims);
          H5Dclose(d);
        }
        if (name == "unordered") {
          const hid_t d = H5Dopen2(f, "/time_s", H5P_DEFAULT);
          const double early = -1.0;
          const hsize_t start[1] = {2}, count[1] = {1};
          const hid_t space = H5Dget_space(d);
          H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr);
          const hid_t memory = H5Screate_simple(1, count, nullptr);
          H5Dwrite(d, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, &early);
          H5Sclose(memory);
          H5Sclose(space);
          H5Dclose(d);
        }
      });
    }
    const std::string refusal = Refusal(path);
    EXPECT_EQ(refusal.rfind("'" + path.string() + "' no es un resultado completo de kirvo run: ", 0),
              0u)
        << c.name << ": " << refusal;
    EXPECT_NE(refusal.find(c.expected), std::string::npos) << c.name << ": " << refusal;
  }
}

}  // namespace
}  // namespace kirvo::testing
