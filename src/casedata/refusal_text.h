// The pieces of the text of a refused case, so that every refusal names its
// record and its value in one style: upper case, no accents, the record by
// section and position, its line in the case file, then the offending value,
// e.g. "GENERADOR 2 (LINEA 17 DEL ARCHIVO): XD' = 0.0000".
#ifndef KIRVO_CASEDATA_REFUSAL_TEXT_H_
#define KIRVO_CASEDATA_REFUSAL_TEXT_H_

#include <string>
#include <string_view>

namespace kirvo {

// "GENERADOR 2 (LINEA 17 DEL ARCHIVO)".
std::string RecordPlace(std::string_view record, int position, long line);

// The place of a record that is alone in its section:
// "DIMENSIONES DEL SISTEMA (LINEA 4 DEL ARCHIVO)".
std::string RecordPlace(std::string_view record, long line);

// A value as the message shows it: four decimals ("0.0000", "-1.5000") for
// zero and for magnitudes from 0.0001 up to 1e7, the exponent form
// ("1.0000E-50") otherwise, "NAN", "INFINITO" or "-INFINITO" when not
// finite.
std::string RefusalValue(double value);

// A name between apostrophes without its trailing blanks (leading blanks
// kept, they are part of the name): 'BARRA1'.  Bytes that are not
// printable are shown as escapes (recordio/printable_text.h), so that a
// refusal never sends control bytes of the case file to the terminal.
std::string QuotedName(std::string_view name);

// At least min_decimals decimals, more (up to 9) when the value needs them
// to show: 0.00001 -> "0.00001", 0.22000000000000003 -> "0.2200".
std::string ShowNumber(double value, int min_decimals = 4);

}  // namespace kirvo

#endif  // KIRVO_CASEDATA_REFUSAL_TEXT_H_
