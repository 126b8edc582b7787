/*
 * Stops a command before its own work when an option error or help was given, choosing between
 * them in a fixed order.
 */
#include "UsageAnswer.h"

#include <cstdio>

namespace quorvel::cli {

std::optional<int> UsageAnswer(const char* command, const std::optional<std::string>& error,
                               bool help, const char* usage) {
    // Checked before help, so a parse error still exits with kWrongUsageStatus even if help was
    // also requested.
    if (error) {
        std::fprintf(stderr, "quorvel-cli %s: %s\n\n%s", command, error->c_str(), usage);
        return kWrongUsageStatus;
    }
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace quorvel::cli
