// The layout of the case file (NAME.EST): its sections in file order, the
// format of each section's records, and the line of every record.  The
// case file's one reader and one writer (casedata/case_reader.h,
// casedata/case_writer.h) and the study's own reading of the case
// (casedata/network_reader.h, casedata/event_records.h) all go by it.
//
//   section                    records            format
//   titles                     2                  (A75)        echoed
//   free line                  1                  (A75)
//   system sizes               1                  (4I8,F8.2)   NB NL NTR NG F
//   free line                  1                  (A75)
//   buses                      NB                 (A8,6F8.2)   name V TH PG QG PL QL
//   free line                  1                  (A75)        (also when NL = 0)
//   lines                      NL                 (2A8,4F8.4)  from to R X G B
//   free line                  1                  (A75)        (also when NTR = 0)
//   transformers               NTR                (2A8,5F8.4)  from to R X N1 N2 PHI
//   free line                  1                  (A75)
//   generators                 NG                 (2A8,3F8.2)  name bus Xd' H D
//   event heading              1                  (A75)
//   events                     up to 10           (2F8.4,2I8,A15,2A8,2F8.4)
//                              TINICIO PASO NIMPRE NVUELCO EVENTO BARRA1 BARRA2 RFALLA XFALLA
//
// Lines are numbered from 1, as the refusals and diagnostics name them.
#ifndef KIRVO_CASEDATA_CASE_LAYOUT_H_
#define KIRVO_CASEDATA_CASE_LAYOUT_H_

#include <cstdint>
#include <string_view>

#include "casedata/case_fields.h"

namespace kirvo {

enum class CaseSection {
  kTitles,
  kFreeBeforeSizes,
  kSizes,
  kFreeBeforeBuses,
  kBuses,
  kFreeBeforeLines,
  kLines,
  kFreeBeforeTransformers,
  kTransformers,
  kFreeBeforeGenerators,
  kGenerators,
  kEventHeading,
  kEvents,
};

struct SectionLayout {
  CaseSection section;
  std::string_view format;  // the format of each of its records
  std::string_view record;  // one of its records, as a missing one is named
};

// Every section, in file order.
inline constexpr SectionLayout kCaseSections[] = {
    {CaseSection::kTitles, "(A75)", "a title line"},
    {CaseSection::kFreeBeforeSizes, "(A75)", "the free line before the system sizes"},
    {CaseSection::kSizes, "(4I8,F8.2)", "the system sizes"},
    {CaseSection::kFreeBeforeBuses, "(A75)", "the free line before the bus records"},
    {CaseSection::kBuses, "(A8,6F8.2)", "a bus record"},
    {CaseSection::kFreeBeforeLines, "(A75)", "the free line before the line records"},
    {CaseSection::kLines, "(2A8,4F8.4)", "a line record"},
    {CaseSection::kFreeBeforeTransformers, "(A75)", "the free line before the transformer records"},
    {CaseSection::kTransformers, "(2A8,5F8.4)", "a transformer record"},
    {CaseSection::kFreeBeforeGenerators, "(A75)", "the free line before the generator records"},
    {CaseSection::kGenerators, "(2A8,3F8.2)", "a generator record"},
    {CaseSection::kEventHeading, "(A75)", "the event section heading"},
    {CaseSection::kEvents, "(2F8.4,2I8,A15,2A8,2F8.4)", "an event record"},
};

constexpr const SectionLayout& LayoutOf(CaseSection section) {
  return kCaseSections[static_cast<int>(section)];
}

// The sizes that set the lengths of the sections.
struct CaseCounts {
  std::int32_t nb = 0;
  std::int32_t nl = 0;
  std::int32_t ntr = 0;
  std::int32_t ng = 0;
};

// How many records the section holds (the events: at most this many).
std::int32_t RecordCount(CaseSection section, const CaseCounts& counts);

// The line of record `index` (1-based) of the section.
long LineOf(CaseSection section, int index, const CaseCounts& counts);

// The start time TINICIO of an event record: its columns and the edit that
// writes it.
inline constexpr std::size_t kEventTimeColumns = 8;  // columns 1-8
inline constexpr std::string_view kEventTimeFormat = "(F8.4)";

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_CASE_LAYOUT_H_
