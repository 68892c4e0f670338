// The events file of `kirvo run --events`: what its reader takes, what it
// refuses (the file, the line, the column and the value), and what the
// events must mean for the network they are placed in.
#include "frontend/network_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/network_setup.h"
#include "recordio/io_failure.h"
#include "testing/files.h"

namespace kirvo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::WriteFile;

const fs::path kMatpower = fs::path(KIRVO_SOURCE_DIR) / "examples" / "matpower";
const std::string kHeader = "time,kind,element,r,x\n";

// Gives the message of the refusal, or an empty string when the text is accepted, which equals
// none of the expected messages. An exception of another type is not caught and fails the test.
std::string RefusalOf(const std::string& text) {
  try {
    ReadEventTable(text, "ev.csv");
  } catch (const IoFailure& failure) {
    return failure.what();
  }
  return "";
}

TEST(EventTable, ReadsEveryKindWithItsElementAndImpedance) {
  // One text mixes the liberties the reader allows: a byte order mark, a comment and a blank line,
  // CRLF and LF endings, a header in other capitals and with spaces, and rows that stop before r
  // and x.
  const std::vector<ListedEvent> events = ReadEventTable(
      "\xEF\xBB\xBF# a comment line, after a spreadsheet's byte order mark\r\n"
      " TIME , Kind ,element, r ,x\r\n"
      "\r\n"
      "0.1,fault,16,0.01,0.05\r\n"
      "0.1, fault ,B17,,\r\n"
      "0.2,clear,16\r\n"
      "0.2,open,16-17:' 1 ',,\n"
      "0.2,open,B16-17,,\n"
      "0.5,reclose,16-17:A\n"
      "0.5,trip,30\n"
      "1.5,trip,3011:'G2'\n",
      "ev.csv");
  ASSERT_EQ(events.size(), 8u);
  const ListedEvent& fault = events[0];
  // Lines are counted as in the file, with the comment (1), the header (2) and the blank line (3)
  // included, so that a message points to the line an editor shows.
  EXPECT_EQ(fault.line, 4);
  EXPECT_EQ(fault.kind, ListedEventKind::kFault);
  EXPECT_EQ(fault.time, 0.1);
  EXPECT_EQ(fault.bus, 16);
  EXPECT_EQ(fault.r, 0.01);
  EXPECT_EQ(fault.x, 0.05);
  // The B before a bus number is dropped, and in B16-17 below as well.
  EXPECT_EQ(events[1].bus, 17);
  // Empty impedance fields mean a solid fault, with zero for both parts.
  EXPECT_EQ(events[1].r, 0.0);
  EXPECT_EQ(events[1].x, 0.0);
  EXPECT_EQ(events[2].kind, ListedEventKind::kClear);
  EXPECT_EQ(events[2].line, 6);
  EXPECT_EQ(events[3].kind, ListedEventKind::kOpen);
  EXPECT_EQ(events[3].branch.from, 16);
  EXPECT_EQ(events[3].branch.to, 17);
  // The ID loses its quotes and the spaces inside them, while the element keeps the text as
  // written, which is what a refusal quotes.
  EXPECT_EQ(events[3].branch.id, "1");
  EXPECT_EQ(events[3].element, "16-17:' 1 '");
  // Empty when the row names no circuit; which branches it means is left to the planning, which
  // knows the network.
  EXPECT_EQ(events[4].branch.id, "");
  EXPECT_EQ(events[4].branch.from, 16);
  EXPECT_EQ(events[5].kind, ListedEventKind::kReclose);
  EXPECT_EQ(events[5].branch.id, "A");
  EXPECT_EQ(events[6].kind, ListedEventKind::kTrip);
  EXPECT_EQ(events[6].bus, 30);
  EXPECT_EQ(events[6].generator, "");
  EXPECT_EQ(events[7].bus, 3011);
  EXPECT_EQ(events[7].generator, "G2");
}

TEST(EventTable, RefusesALineNamingTheFileTheLineTheColumnAndTheValue) {
  const struct {
    std::string text;
    std::string message;
  } bad[] = {
      {"", "ev.csv: no tiene la cabecera time,kind,element,r,x"},
      {"# only a comment\n", "ev.csv: no tiene la cabecera time,kind,element,r,x"},
      {"time,kind,element\n0.1,fault,8\n",
       "ev.csv:1: a la cabecera 'time,kind,element' le faltan las columnas r, x "
       "(time,kind,element,r,x)"},
      {"kind,time,element,r,x\n",
       "ev.csv:1: la cabecera es time,kind,element,r,x, en ese orden, no 'kind,time,element,r,x'"},
      {"time,kind,element,r,x,y\n",
       "ev.csv:1: la cabecera es time,kind,element,r,x, en ese orden, no "
       "'time,kind,element,r,x,y'"},
      {kHeader + "0.1,faul,8,,\n",
       "ev.csv:2: columna kind: 'faul' no es fault, clear, open, reclose ni trip"},
      {kHeader + "0.1,,8,,\n", "ev.csv:2: columna kind: '' no es fault, clear, open, reclose ni trip"},
      {kHeader + "x,fault,8,,\n", "ev.csv:2: columna time: 'x' no es un tiempo positivo en segundos"},
      {kHeader + "0,fault,8,,\n", "ev.csv:2: columna time: '0' no es un tiempo positivo en segundos"},
      {kHeader + "-0.1,fault,8,,\n",
       "ev.csv:2: columna time: '-0.1' no es un tiempo positivo en segundos"},
      {kHeader + "inf,fault,8,,\n",
       "ev.csv:2: columna time: 'inf' no es un tiempo positivo en segundos"},
      {kHeader + "0.1 s,fault,8,,\n",
       "ev.csv:2: columna time: '0.1 s' no es un tiempo positivo en segundos"},
      {kHeader + "0.2,fault,8,,\n\n0.1,clear,8,,\n",
       "ev.csv:4: columna time: '0.1' es anterior a 0.2 s de la linea 2 (los eventos van en "
       "orden de tiempo)"},
      {kHeader + "0.1\n", "ev.csv:2: falta la columna kind (time,kind,element,r,x)"},
      {kHeader + "0.1,fault\n", "ev.csv:2: falta la columna element (time,kind,element,r,x)"},
      {kHeader + "0.1,fault,8,,,0\n",
       "ev.csv:2: sobran columnas: la linea tiene 6, la cabecera 5 (time,kind,element,r,x)"},
      {kHeader + "0.2,clear,8,0.1,\n",
       "ev.csv:2: columna r: '0.1' sobra: solo una falla lleva impedancia"},
      {kHeader + "0.2,open,8-9,,0\n", "ev.csv:2: columna x: '0' sobra: solo una falla lleva impedancia"},
      {kHeader + "0.1,fault,8,,-1\n", "ev.csv:2: columna x: '-1' no es un numero no negativo de pu"},
      {kHeader + "0.1,fault,8,j0.1,\n",
       "ev.csv:2: columna r: 'j0.1' no es un numero no negativo de pu"},
      {kHeader + "0.1,fault,8-9,,\n", "ev.csv:2: columna element: '8-9' no es un numero de barra"},
      {kHeader + "0.1,clear,,,\n", "ev.csv:2: columna element: '' no es un numero de barra"},
      {kHeader + "0.2,open,8x9,,\n", "ev.csv:2: columna element: '8x9' no es una rama F-T o F-T:ID"},
      {kHeader + "0.2,reclose,8-9:'',,\n",
       "ev.csv:2: columna element: '8-9:''' no es una rama F-T o F-T:ID"},
      {kHeader + "0.2,open,8-,,\n", "ev.csv:2: columna element: '8-' no es una rama F-T o F-T:ID"},
      {kHeader + "0.5,trip,3:,,\n",
       "ev.csv:2: columna element: '3:' no es un generador BARRA o BARRA:ID"},
      {kHeader + "0.5,trip,G3,,\n",
       "ev.csv:2: columna element: 'G3' no es un generador BARRA o BARRA:ID"},
  };
  for (const auto& b : bad) EXPECT_EQ(RefusalOf(b.text), b.message) << b.text;
}

// case9: buses 1 .. 9, one branch 8-9, generators at 1, 2 and 3.
NetworkRunOptions Case9(const ScratchFolder& folder, const std::string& events) {
  NetworkRunOptions o;
  o.network_path = (kMatpower / "case9.m").string();
  o.machines = (kMatpower / "case9_machines.csv").string();
  // The full path, because a refusal begins with the path as it was given.
  o.events_path = (folder / "ev.csv").string();
  // Events must come strictly before this time: the last refusal below has one at exactly 3 s.
  o.end = 3.0;
  // The file has to exist before the options are planned, and the folder must live until then.
  WriteFile(folder / "ev.csv", kHeader + events);
  return o;
}

TEST(ListedEvents, SeveralFaultsAndSwitchingsTakeTheirPlacesInFileOrder) {
  ScratchFolder folder;
  // Two faults stand at once, and bus 5 is faulted again after its clearing, which is allowed. At
  // 0.2 s the opening comes before the clearing and must stay so, since events of one instant keep
  // the order of the file.
  const NetworkRunOptions o = Case9(folder,
                                    "0.1,fault,8,,\n"
                                    "0.1,fault,5,0,0.02\n"
                                    "0.15,clear,5\n"
                                    "0.2,open,9-8\n"
                                    "0.2,clear,8\n"
                                    "0.3,fault,5\n"
                                    "0.4,clear,5\n"
                                    "0.6,reclose,8-9:1\n"
                                    "1.2,trip,3:1\n");
  const PlannedNetworkStudy p = PlanNetworkStudy(o);
  // A bus of 0 marks the switchings and the trip, whose bus is not compared.
  const struct {
    double time;
    NetworkEventKind kind;
    long bus;
    double x;
  } expected[] = {
      {0.1, NetworkEventKind::kFault, 8, 0.0},        {0.1, NetworkEventKind::kFault, 5, 0.02},
      {0.15, NetworkEventKind::kClearFault, 5, 0.0},  {0.2, NetworkEventKind::kOpenBranch, 0, 0.0},
      {0.2, NetworkEventKind::kClearFault, 8, 0.0},   {0.3, NetworkEventKind::kFault, 5, 0.0},
      {0.4, NetworkEventKind::kClearFault, 5, 0.0},   {0.6, NetworkEventKind::kCloseBranch, 0, 0.0},
      {1.2, NetworkEventKind::kTripGenerator, 0, 0.0},
  };
  // Must hold before the loop, which indexes the planned events by the expected ones.
  ASSERT_EQ(p.study.events.size(), std::size(expected));
  const int branch = FindBranch(p.model, 8, 9);
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const NetworkEvent& e = p.study.events[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(e.time, expected[k].time);
    EXPECT_EQ(e.kind, expected[k].kind);
    EXPECT_EQ(e.x, expected[k].x);
    if (expected[k].bus != 0) {
      EXPECT_EQ(e.bus, expected[k].bus);
    }
    // The opening was written 9-8 and the reclosing 8-9:1; both have to reach the same branch.
    if (e.kind == NetworkEventKind::kOpenBranch || e.kind == NetworkEventKind::kCloseBranch) {
      EXPECT_EQ(e.branch, branch);
    }
  }
  EXPECT_EQ(p.events[1].description, "falla trifasica en la barra 5 a traves de 0 + j0.02 pu");
  EXPECT_EQ(p.events[3].description, "se abre la rama 8-9 (circuito 1)");
  EXPECT_EQ(p.events[8].description, "sale de servicio el generador G3");
  // Generators are counted from zero, so the one at bus 3, third after buses 1 and 2, is 2.
  EXPECT_EQ(p.study.events[8].generator, 2);
  EXPECT_EQ(p.trip_time[2], 1.2);
  // A machine that is not tripped has a trip time past the end of the run, so a comparison with
  // any time of the run finds it still in service.
  EXPECT_GT(p.trip_time[0], o.end);
  EXPECT_GT(p.trip_time[1], o.end);
}

TEST(ListedEvents, RefusesWhatMakesNoSenseForTheNetworkAtItsLine) {
  const std::string network = (kMatpower / "case9.m").string();
  // Planning follows the state of each bus, branch and generator through the file, and a refusal
  // names the line that last changed it. One element may not change twice in an instant, even in a
  // sensible order: a fault and its clearing both at 0.1 s are refused. Opening 9-8:1 after 8-9 is
  // refused as the same branch.
  const struct {
    std::string events;
    std::string message;  // after the file's path
  } bad[] = {
      {"0.1,fault,99\n", ":2: columna element: '99': no hay barra con ese numero en " + network},
      {"0.1,fault,8\n0.2,clear,8\n0.3,clear,8\n",
       ":4: columna element: '8': la barra 8 no tiene una falla que despejar"},
      {"0.2,clear,7\n", ":2: columna element: '7': la barra 7 no tiene una falla que despejar"},
      {"0.1,fault,8\n0.2,fault,8,0,0.1\n",
       ":3: columna element: '8': la barra 8 ya tiene una falla (linea 2)"},
      {"0.1,fault,8\n0.1,clear,8\n",
       ":3: columna element: '8': la barra 8 ya cambia en ese instante (linea 2)"},
      {"0.1,fault,8\n0.2,clear,8\n0.2,fault,8\n",
       ":4: columna element: '8': la barra 8 ya cambia en ese instante (linea 3)"},
      {"0.2,open,4-8\n",
       ":2: columna element: '4-8': no hay rama en servicio entre esas barras en " + network},
      {"0.2,open,8-9:2\n",
       ":2: columna element: '8-9:2': no hay rama en servicio con ese circuito entre esas barras en " +
           network},
      {"0.5,reclose,8-9\n", ":2: columna element: '8-9': la rama 8-9 (circuito 1) no esta abierta"},
      {"0.2,open,8-9\n0.3,open,9-8:1\n",
       ":3: columna element: '9-8:1': la rama 8-9 (circuito 1) ya esta abierta (linea 2)"},
      {"0.2,open,8-9\n0.2,reclose,8-9\n",
       ":3: columna element: '8-9': la rama 8-9 (circuito 1) ya cambia en ese instante (linea 2)"},
      {"0.5,trip,3\n0.6,trip,3:1\n",
       ":3: columna element: '3:1': el generador G3 ya salio de servicio (linea 2)"},
      {"0.5,trip,5\n",
       ":2: columna element: '5': no hay generador en servicio en la barra 5 de " + network},
      {"0.5,trip,3:2\n",
       ":2: columna element: '3:2': no hay generador en servicio con id 2 en la barra 3 de " +
           network},
      {"0.1,fault,8\n3,clear,8\n",
       ":3: columna time: '3' no es anterior al fin de la simulacion (3 s)"},
  };
  for (const auto& b : bad) {
    // A new folder for each case, so that no events file is left over from the one before.
    ScratchFolder folder;
    const NetworkRunOptions o = Case9(folder, b.events);
    try {
      PlanNetworkStudy(o);
      // Reached only when the planning accepts the events; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no refusal of\n" << b.events;
    } catch (const IoFailure& failure) {
      // The failure is an IoFailure although the rows could be read, since what is wrong still
      // lies in a line of the file.
      EXPECT_EQ(std::string(failure.what()), o.events_path + b.message) << b.events;
    }
  }
}

}  // namespace
}  // namespace kirvo
