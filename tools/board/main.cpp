// quorvel-board: a virtual Vantora board on a pseudo-terminal (quorvel-board --help).

#include "CommandLine.h"
#include "PortPublication.h"
#include "ProgramFolders.h"
#include "ProgramVersion.h"
#include "VirtualBoard.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <system_error>

namespace {

using namespace quorvel::board;

// Signal handlers reach the board through this pointer. It is set just before the handlers are
// installed, and the null check makes a signal that finds it unset do nothing.
VirtualBoard* runningBoard = nullptr;

// It has C linkage so that sigaction can take it as a handler. It only raises the board's stop,
// which the header allows from a signal handler.
extern "C" void StopOnSignal(int) {
    if (runningBoard) runningBoard->RequestStop();
}

// One handler serves interrupt, terminate and hang-up. The empty mask blocks no other signal while
// it runs. sa_flags stays zero, so SA_RESTART is off and a system call interrupted by these
// signals is not restarted.
void StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Each line is flushed at once, so a program reading the output through a pipe gets the slave path
// and each report when they happen rather than when the buffer fills.
void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Prints what the options asked for at the end; returns the exit status.
int Report(const BoardOptions& options, const BoardResult& result) {
    // Only a Failed end starts the status at 1. A stopped or hung-up run can still end with 1, but
    // only through an image write error, a comparison error or a mismatch below.
    int status = result.endReason == EndReason::Failed ? 1 : 0;
    if (options.faultSeed) PrintLine("fault: " + result.faultDescription);
    if (!options.imageOutputPath.empty()) {
        if (result.imageWriteError) {
            std::fprintf(stderr, "quorvel-board: %s\n", result.imageWriteError->c_str());
            status = 1;
        } else {
            PrintLine("image: " + std::to_string(result.Image().size()) + " bytes written to " +
                      options.imageOutputPath);
        }
    }
    // An error text means the expected HEX file could not be compared at all; otherwise the
    // comparison's own Match decides the status.
    if (const auto& compared = result.hexComparison) {
        if (!compared->error.empty()) {
            std::fprintf(stderr, "quorvel-board: %s: %s\n", options.expectedHexPath.c_str(),
                         compared->error.c_str());
            status = 1;
        } else {
            PrintLine("compare: " + DescribeComparison(compared->comparison));
            if (!compared->comparison.Match()) status = 1;
        }
    }
    PrintLine("summary: " + SummaryLine(result));
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // argv[0] is the program name, so parsing starts at the first real argument.
    const CommandLine line = ParseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "quorvel-board: %s\nTry 'quorvel-board --help'.\n",
                     line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }
    if (line.version) {
        PrintLine(std::string("quorvel-board ") + quorvel::common::kVersionText);
        return 0;
    }
    // The board is built on the heap so that a constructor failure can be caught here and reported
    // without ever having a board to run.
    std::unique_ptr<VirtualBoard> board;
    try {
        board = std::make_unique<VirtualBoard>(line.options);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "quorvel-board: no pseudo-terminal: %s\n", error.what());
        return 1;
    }
    runningBoard = board.get();
    StopOnSignals();
    std::unique_ptr<PortPublication> publication;
    if (!line.options.publishName.empty()) {
        try {
            publication = std::make_unique<PortPublication>(
                quorvel::common::PortsFolder(quorvel::common::ProgramFolder()),
                line.options.publishName, board->SlavePath());
        } catch (const std::system_error& error) {
            std::fprintf(stderr, "quorvel-board: cannot publish the port: %s\n", error.what());
            return 1;
        }
    }
    PrintLine(board->SlavePath());
    if (publication) PrintLine("published as " + publication->LinkPath());
    int status = 0;
    // Each run's status is kept by maximum, so one failing run leaves 1 even if later runs
    // succeed. For example, runs returning 0, 1 and 0 give 1.
    for (unsigned run = 1; run <= line.options.runs; ++run) {
        const BoardResult result = board->Run();
        if (line.options.runs > 1)
            PrintLine("run " + std::to_string(run) + " of " + std::to_string(line.options.runs));
        status = std::max(status, Report(line.options, result));
        // A stop asked for the program to end; a failed or hung-up line has no next run.
        if (result.endReason == EndReason::Stopped || result.endReason == EndReason::Failed ||
            result.endReason == EndReason::HungUp)
            break;
    }
    return status;
}
