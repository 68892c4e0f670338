// The ranked table of a screening on standard output, made to be read at a
// glance at any number of contingencies: the most critical ones (kTableRows
// of them in rank order, screen_outputs.h, those that leave the network
// whole first and those that isolate part of it in a group below, each row
// with its rank), the line saying where all of them are (the CSV), and the
// notes of the rows shown as numbered footnotes below it, each text once.  Every line fits the width it is
// given (at least 80 columns): the header's paragraphs are wrapped, the
// columns take the width of their widest cell, and a text column that
// would still not fit is cut, its last character a '~' (the CSV has it
// whole).
#ifndef KIRVO_FRONTEND_SCREEN_TABLE_H_
#define KIRVO_FRONTEND_SCREEN_TABLE_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/screen_outputs.h"

namespace kirvo {

inline constexpr std::size_t kTableRows = 50;
inline constexpr int kTableColumns = 80;  // the narrowest width

// The width of the table for out: COLUMNS when it holds a whole number,
// else the width of the terminal out is, else 80; never less than 80.
int TableWidth(std::FILE* out);

// A line of text after the table (" archivos: ..."), its words wrapped at
// width, the lines after the first indented by two more.
std::string LineAfterTable(std::string_view text, int width);

// csv_name: the CSV as the user reaches it (the case's folder).
void PrintScreenTable(std::FILE* out, const ScreenSummary& s, int width,
                      const std::string& csv_name);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SCREEN_TABLE_H_
