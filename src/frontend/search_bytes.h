// A contingency's search (screen_search.h) as bytes, so that a worker
// process of an MPI screening can send it to the process that writes the
// outputs.  Every field is kept, the doubles bit for bit, so the outputs
// made from a decoded search are the bytes of the search itself.  The
// layout is for processes of one job running the same build: fixed-width
// little-endian integers, IEEE doubles as their 64 bits, strings and
// vectors with their lengths first.
#ifndef KIRVO_FRONTEND_SEARCH_BYTES_H_
#define KIRVO_FRONTEND_SEARCH_BYTES_H_

#include <string>
#include <string_view>

#include "frontend/screen_search.h"

namespace kirvo {

std::string EncodeSearch(const ContingencySearch& search);

// The search of EncodeSearch's bytes; std::runtime_error when they are cut
// short, run past their end or hold a value no search has.
ContingencySearch DecodeSearch(std::string_view bytes);

}  // namespace kirvo

#endif  // KIRVO_FRONTEND_SEARCH_BYTES_H_
