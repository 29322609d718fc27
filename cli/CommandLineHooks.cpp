#include "CommandLineHooks.h"

namespace lexitally::cli {

// One revision for the whole life of the process: the run then reads the
// text once and never looks for edits. That holds on after the text is let
// go of: the run looks at nothing but the revision once it fills the table.
InputText CommandLineHooks::ReadInputText() { return {input_.Text(), 1}; }

void CommandLineHooks::SetProgressVisible(bool) {}
void CommandLineHooks::SetProgressMax(std::int64_t) {}
void CommandLineHooks::AdvanceProgress(std::int64_t) {}
void CommandLineHooks::RepaintProgress() {}
void CommandLineHooks::SetCancelVisible(bool) {}
void CommandLineHooks::ProcessPendingMessages() {}
bool CommandLineHooks::TerminationRequested() { return false; }

void CommandLineHooks::SetWordCountCaption(const std::string& caption) { caption_ = caption; }

ResultsTable& CommandLineHooks::Table() { return table_; }

// The words counted are copies, so the text, as large as everything else the
// run holds, need not stay while the words are ranked and written.
void CommandLineHooks::TableUpdateBegins() { input_.Release(); }

}  // namespace lexitally::cli
