/*
 * Turns the machine count into row layouts, and the machine state into item lists that are written
 * through them. A layout and its list meet only by position and count, so a change to one needs
 * the same change in the other. BuildResultFormats has to fill a ResultFormats before
 * CompileResultRowFormats or WriteDumpHeading reads it.
 */
#include "simulation/result_files.h"

#include "simulation/item_row.h"

namespace kirvo {

namespace {

// The five names at 8-character spacing, the last one not padded.
constexpr std::string_view kLabelText = "DELTA   OMEGA   ALFA    PACEL   PELEC";

constexpr std::size_t kMaxRowItems = 1 + 5 * kMaxGenerators;

// Line 1 of every result file: the banner, then the case file's name.
constexpr std::string_view kBannerFormat =
    "('// Archivo generado por el KIRVOPAX, a partir del ',A34)";
// The format opens with a parenthesis and a quote, so the banner starts at 2; the next check finds
// the closing quote right behind it, so the literal is exactly kResultFileBanner.
static_assert(kBannerFormat.substr(2, kResultFileBanner.size()) == kResultFileBanner);
static_assert(kBannerFormat[2 + kResultFileBanner.size()] == '\'');

}  // namespace

void BuildResultFileHeaderFormat(ResultFormats& formats, int ng) {
  WriteInternal(formats.file.span(), "(13H(2X,'tiempo',I1,8H(4X,A8)))", {ng});
}

// For ng = 2 the names and data texts repeat a field 10 times, the labels and file texts twice.
void BuildResultFormats(ResultFormats& formats, int ng) {
  WriteInternal(formats.report_names.span(), "(14H('  tiempo  ',I2,5H(A8)))", {5 * ng});
  WriteInternal(formats.report_labels.span(), "(4H(7X,I2,4HA40))", {ng});
  WriteInternal(formats.report_data.span(), "(9H(2X,F6.3,I2,7H(F8.3)))", {5 * ng});
  WriteInternal(formats.file.span(), "(9H(2X,F6.3,I1,10H(2X,F9.3)))", {ng});
}

void WriteResultHeaders(const CaseData& data, const StudyUnits& units) {
  for (ResultFile file : kResultFiles) {
    WriteRecord(units.result(file), kBannerFormat, {data.file_names.case_file});
  }
  // A local set, so the header text never lands in the caller's formats.
  ResultFormats formats;
  BuildResultFileHeaderFormat(formats, data.ng);
  ItemRow<kMaxGenerators> names;
  for (int i = 1; i <= data.ng; ++i) names.Add(data.node_name[i]);
  for (ResultFile file : kResultFiles) {
    WriteRecord(units.result(file), formats.file.view(), names.items());
  }
}

// formats.file must already hold the data text, not the header text. The writers and view members
// stay null for the caller to set.
ResultRowFormats CompileResultRowFormats(const ResultFormats& formats) {
  return {&CompileFormat(formats.report_data.view()), &CompileFormat(formats.file.view())};
}

void WriteDumpHeading(RecordUnit& report, const CaseData& data, const ResultFormats& formats) {
  // Each slash ends a record, which leaves an empty line before and after the text.
  WriteRecord(report, "(/'  VOLCANDO RESULTADOS DEL CALCULO EN EL TIEMPO ...'/)");
  ItemRow<5 * kMaxGenerators> names;
  for (int i = 1; i <= data.ng; ++i) {
    for (int copy = 0; copy < 5; ++copy) names.Add(data.node_name[i]);
  }
  WriteRecord(report, formats.report_names.view(), names.items());
  ItemRow<kMaxGenerators> labels;
  // The text has 37 characters, so A40 puts 3 blanks before it: after 7X it starts at column 11,
  // where the first name starts after the ten characters of '  tiempo  '.
  for (int i = 1; i <= data.ng; ++i) labels.Add(kLabelText);
  WriteRecord(report, formats.report_labels.view(), labels.items());
}

void WriteReportSample(RecordUnit& report, const Format& report_data, const CaseData& data) {
  ItemRow<kMaxRowItems> row;
  row.Add(data.t);
  for (int i = 1; i <= data.ng; ++i) {
    const MachineState& m = data.machine[i];
    // These five follow the order of kLabelText, the only thing that tells the columns apart.
    row.Add(DeltaInDegrees(m.delta));
    row.Add(m.omega);
    row.Add(m.alfa);
    row.Add(m.pacel);
    row.Add(m.pelec);
  }
  WriteRecord(report, report_data, row.items());
}

void WriteResultSamples(const StudyUnits& units, const Format& file_data, const CaseData& data) {
  for (ResultFile file : kResultFiles) {
    if (units.result(file).Discards()) continue;  // a trial run: the row goes nowhere
    // Time plus one value per machine, whichever the quantity, so the single file_data layout
    // serves all the files.
    ItemRow<1 + kMaxGenerators> row;
    row.Add(data.t);
    // One loop per quantity: the row is built without a test per item.
    const auto& machine = data.machine;
    switch (file) {
      case ResultFile::kAngle:
        for (int i = 1; i <= data.ng; ++i) row.Add(DeltaInDegrees(machine[i].delta));
        break;
      case ResultFile::kSpeed:
        for (int i = 1; i <= data.ng; ++i) row.Add(machine[i].omega);
        break;
      case ResultFile::kAcceleration:
        for (int i = 1; i <= data.ng; ++i) row.Add(machine[i].alfa);
        break;
      case ResultFile::kElectricalPower:
        for (int i = 1; i <= data.ng; ++i) row.Add(machine[i].pelec);
        break;
      case ResultFile::kAcceleratingPower:
        for (int i = 1; i <= data.ng; ++i) row.Add(machine[i].pacel);
        break;
    }
    WriteRecord(units.result(file), file_data, row.items());
  }
}

}  // namespace kirvo
