#pragma once

namespace lexitally {

// How a results file lays out the rows of the results table.
//  Plain what Save writes: every row of the table, captions included, its
//        cells joined by two TABs, CR LF after every line.
//  Tsv   a header "word<TAB>frequency<TAB>rank", then one line per word,
//        one TAB between cells, LF after every line.
//  Csv   RFC 4180: a header "word,frequency,rank", CR LF after every line,
//        a cell that holds a comma, double quote, CR or LF in double quotes
//        with its double quotes doubled.
//  Json  one array of objects {"word":"...","frequency":N,"rank":N}, one
//        per line between "[" and "]", LF line ends; bytes that are not
//        UTF-8 become U+FFFD.
// The last three write the data rows only (row 1 on) under headers of their
// own, so that tools that read those formats take them as they are.
enum class ResultsFormat { Plain, Tsv, Csv, Json };

}  // namespace lexitally
