#pragma once
// What every command does with its parsed options before its own work: a wrong use is told
// on standard error with the command's usage text, --help prints that text.

#include <optional>
#include <string>

namespace quorvel::cli {

// Every command's exit status for a wrong use.
constexpr int kWrongUsageStatus = 2;

// The exit status when the command ends here (kWrongUsageStatus, or 0 for --help); empty when it
// goes on.
std::optional<int> UsageAnswer(const char* command, const std::optional<std::string>& error,
                               bool help, const char* usage);

} // namespace quorvel::cli
