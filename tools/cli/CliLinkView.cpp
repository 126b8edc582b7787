#include "CliLinkView.h"

#include "StopRequest.h"

#include <cstdio>

namespace quorvel::cli {

using link::LinkState;

CliLinkView::CliLinkView(ProgressReport& progress, std::size_t streamLength,
                         std::function<std::size_t()> streamBytesSent)
    : progress_(progress), streamLength_(streamLength),
      streamBytesSent_(std::move(streamBytesSent)) {}

// The progress so far comes first, so that a log reads in the order things happened.
void CliLinkView::AppendHistory(const std::string& line) {
    progress_.Update(streamBytesSent_(), ProgressReport::Clock::now());
    progress_.Clear();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void CliLinkView::ShowState(LinkState state) {
    if (state == LinkState::Uploading && state_ != LinkState::Uploading)
        progress_.Start(streamLength_, ProgressReport::Clock::now());
    state_ = state;
}

void CliLinkView::UploadEnded(link::UploadOutcome outcome) {
    progress_.Clear();
    outcome_ = outcome;
}

// Called after every read attempt of the upload: the progress follows the bytes sent. While
// they flow the clock is read every so many bytes, not at each one; an attempt that brought
// nothing new (a wait) reads it, so the rate shown stays true while the board pauses.
void CliLinkView::ProcessPendingMessages() {
    constexpr std::size_t kBytesBetweenLooks = 64;
    const std::size_t sent = streamBytesSent_();
    const bool flowing = sent != lastSent_;
    lastSent_ = sent;
    if (flowing && sent < nextLook_) return;
    nextLook_ = sent + kBytesBetweenLooks;
    progress_.Update(sent, ProgressReport::Clock::now());
}

bool CliLinkView::StopRequested() const {
    return cli::StopRequested();
}

} // namespace quorvel::cli
