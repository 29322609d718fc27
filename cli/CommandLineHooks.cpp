#include "CommandLineHooks.h"

namespace lexitally::cli {

// One revision for the whole life of the process: the run then reads the
// text once and never looks for edits.
InputText CommandLineHooks::ReadInputText() { return {text_, 1}; }

void CommandLineHooks::SetProgressVisible(bool) {}
void CommandLineHooks::SetProgressMax(std::int64_t) {}
void CommandLineHooks::AdvanceProgress(std::int64_t) {}
void CommandLineHooks::RepaintProgress() {}
void CommandLineHooks::SetCancelVisible(bool) {}
void CommandLineHooks::ProcessPendingMessages() {}
bool CommandLineHooks::TerminationRequested() { return false; }

void CommandLineHooks::SetWordCountCaption(const std::string& caption) { caption_ = caption; }

ResultsTable& CommandLineHooks::Table() { return table_; }

}  // namespace lexitally::cli
