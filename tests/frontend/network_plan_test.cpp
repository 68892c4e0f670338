// One network read once and planned under several sets of events: each
// plan is the one `kirvo run` makes of the same options in one go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/network_setup.h"
#include "units/study_units.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;

const fs::path kMatpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";

// These options hold no event, so a load from them plans none; each test adds its own faults,
// openings and trips to the copy it gets.
NetworkRunOptions Case39() {
  NetworkRunOptions o;
  o.network_path = (kMatpower / "case39.m").string();
  o.machines = (kMatpower / "case39_machines.csv").string();
  return o;
}

// Events are matched by position, so their order counts as well as their content. Times are
// compared exactly, without a tolerance: both ways of planning must arrive at the same doubles. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSamePlannedEvents(const PlannedNetworkStudy& a, const PlannedNetworkStudy& b) {
  ASSERT_EQ(a.events.size(), b.events.size());
  ASSERT_EQ(a.study.events.size(), b.study.events.size());
  for (std::size_t k = 0; k < a.events.size(); ++k) {
    EXPECT_EQ(a.events[k].kind, b.events[k].kind) << k;
    EXPECT_EQ(a.events[k].description, b.events[k].description) << k;
    EXPECT_EQ(a.study.events[k].time, b.study.events[k].time) << k;
    EXPECT_EQ(a.study.events[k].kind, b.study.events[k].kind) << k;
    EXPECT_EQ(a.study.events[k].bus, b.study.events[k].bus) << k;
    EXPECT_EQ(a.study.events[k].branch, b.study.events[k].branch) << k;
    EXPECT_EQ(a.study.events[k].generator, b.study.events[k].generator) << k;
  }
  EXPECT_EQ(a.trip_time, b.trip_time);
  EXPECT_EQ(a.study.step, b.study.step);
  EXPECT_EQ(a.study.end, b.study.end);
}

TEST(NetworkPlan, EventsPlacedInALoadedNetworkReplaceThoseBeforeThem) {
  NetworkRunOptions first = Case39();
  first.fault_bus = 16;
  first.clear_time = 0.2;
  first.opens = {{.from = 16, .to = 17, .id = "", .text = "16-17"}};
  first.recloses = {{.branch = {.from = 16, .to = 17, .id = "", .text = "16-17"}, .time = 0.6}};
  NetworkRunOptions second = Case39();
  second.fault_bus = 4;
  second.fault_time = 0.05;
  second.clear_time = 0.15;
  second.trips = {{.bus = 32, .id = "", .time = 1.0, .text = "32@1"}};
  // The first set leaves step and end at their defaults, so the second comparison also shows that
  // planning again takes these over, not just the events.
  second.step = 0.0005;
  second.end = 2.0;

  PlannedNetworkStudy loaded = LoadNetworkStudy(Case39());
  EXPECT_TRUE(loaded.events.empty());
  EXPECT_TRUE(loaded.study.events.empty());
  ASSERT_EQ(loaded.generator_ids.size(), 10u);
  EXPECT_EQ(loaded.generator_ids[0], "1");

  PlanNetworkEvents(first, loaded);
  ExpectSamePlannedEvents(loaded, PlanNetworkStudy(first));
  // The same object is planned again without a new load. The second set has no opening or
  // reclosing, so a reclosing at 0.6 s left over from the first would break the comparison.
  PlanNetworkEvents(second, loaded);
  ExpectSamePlannedEvents(loaded, PlanNetworkStudy(second));
  // The trip leaves machine G32 (the third of the table) at 1 s, no other.
  ASSERT_EQ(loaded.trip_time.size(), 10u);
  EXPECT_EQ(loaded.trip_time[2], 1.0);
  // A machine that is not tripped carries a time past the end of the run, here beyond 2 s, so a
  // check such as trip_time <= t does not drop it.
  EXPECT_GT(loaded.trip_time[0], second.end);
}

TEST(NetworkPlan, AnEventTheNetworkDoesNotHaveIsRefusedAsTheCommandRefusesIt) {
  PlannedNetworkStudy loaded = LoadNetworkStudy(Case39());
  NetworkRunOptions o = Case39();
  // Bus 30 exists and its generator has id 1, so it is the id alone that finds no match.
  o.trips = {{.bus = 30, .id = "2", .time = 1.0, .text = "30:2@1"}};
  try {
    PlanNetworkEvents(o, loaded);
    FAIL() << "no refusal";
  } catch (const UsageError& e) {
    // The whole message is compared: it repeats the trip's text as given, 30:2@1, and ends with
    // the network's path.
    EXPECT_EQ(std::string(e.what()), "--trip-generator 30:2@1: no hay generador en servicio con id 2 "
                                     "en la barra 30 de " + o.network_path);
  }
}

}  // namespace
}  // namespace kirvo
