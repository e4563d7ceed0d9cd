// `--extra-args TEXT`: further render arguments in one string, as job
// templates and farm managers pass a user's "extra arguments" field. Split
// here, not by a shell, so nothing in it is expanded or run and it means the
// same on every platform.
#pragma once

#include <string>
#include <vector>

namespace tessaroon::cli {

// Words of `text`, split at spaces and tabs. A part in double or single
// quotes keeps its spaces (the quotes go); nothing else is special, so
// backslashes stay as typed (Windows paths). Throws ToolError (usage) for a
// quote left open.
std::vector<std::string> SplitExtraArgs(const std::string& text);

// `args` with each --extra-args TEXT (or --extra-args=TEXT) replaced by the
// words of TEXT, in place. A job's extra arguments must not change what the
// job itself chooses: the output (-o, --output, --contact-sheet), the frames
// (--frames) or help (-h, --help) in TEXT throw ToolError (usage).
std::vector<std::string> ExpandExtraArgs(const std::vector<std::string>& args);

}  // namespace tessaroon::cli
