#pragma once

namespace lexitally::cli {

// Points ICU at its data in the system's ICU data library, for a program that
// links ICU's code statically (see cli/CMakeLists.txt); elsewhere it does
// nothing. The library is mapped as a file and its data found through its
// symbol table, which needs no dynamic loader. Call before anything uses ICU.
// Throws Exception when the data library cannot be read.
//
// Why link ICU's code statically at all: loading the shared ICU libraries
// and the C++ library they need binds every symbol they import at start-up,
// which maps 3.5 MB of their symbol tables and code, as much as a run over a
// 5 MB text needs for its counting.
void UseSystemIcuData();

}  // namespace lexitally::cli
