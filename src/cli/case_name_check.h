// The refusal of a case name that holds a control byte (a NUL, a tab, an
// escape, DEL).  Every file name of the run is formed from the case name;
// a NUL would cut them short, so that "NUEVE\0BAR" would read the case from
// NUEVE and then write the report and the results over it, and other
// control bytes make names that cannot be typed or shown.  Such a name is
// refused before anything is opened, by every front end.
#ifndef KIRVO_CLI_CASE_NAME_CHECK_H_
#define KIRVO_CLI_CASE_NAME_CHECK_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "recordio/printable_text.h"

namespace kirvo {

// The position (from 1) of the first byte of name below 32 or equal to 127;
// 0 when there is none.
inline std::size_t ControlBytePosition(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 32 || byte == 127) return i + 1;
  }
  return 0;
}

// "ERROR: EL NOMBRE DEL ARCHIVO FUENTE CONTIENE UN CARACTER DE CONTROL
// (\0 EN LA POSICION 6)", the byte shown as an escape.
inline std::string ControlByteRefusal(std::string_view name, std::size_t position) {
  return "ERROR: EL NOMBRE DEL ARCHIVO FUENTE CONTIENE UN CARACTER DE CONTROL (" +
         PrintableText(name.substr(position - 1, 1)) + " EN LA POSICION " +
         std::to_string(position) + ")";
}

}  // namespace kirvo

#endif  // KIRVO_CLI_CASE_NAME_CHECK_H_
