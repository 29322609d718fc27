#pragma once

namespace lexitally::cli {

// Readies the standard streams before anything is written: on Windows they
// carry bytes untranslated, as on Linux, and the console shows UTF-8, which
// the messages and results are in, until the program ends (the console's own
// code page then comes back); on Linux the terminal's locale already says how
// to show them, and nothing is done.
void PrepareStandardStreams();

}  // namespace lexitally::cli
