/*
 * Empties a conduit without decoding: a thread reads frames into one reused buffer, counts them in
 * taken_ and discards their contents.
 */
#include "display_consumer.h"

#include <vector>

#include "winclock.h"

namespace pallox {

namespace {
constexpr uint32_t kMaxVideoFrame = 0x100000;
constexpr DWORD kFrameWaitMs = 60;
}  // namespace

std::unique_ptr<DisplayConsumer> CreateDisplayConsumer(CIConduit& conduit) {
    return std::make_unique<FrameDrain>(conduit);
}

bool FrameDrain::Start() {
    if (IsRunning()) return true;
    return JThread::Start() == 0;
}

void FrameDrain::Stop() {
    // The request must come before Wait, since the loop ends only when it sees one.
    RequestStop();
    Wait();
}

void* FrameDrain::Thread() {
    ThreadStarted();
    std::vector<uint8_t> frame(kMaxVideoFrame);
    while (!IsStopRequested()) {
        if (conduit_.GetFrame(frame.data(), kMaxVideoFrame, nullptr, nullptr, kFrameWaitMs) > 0)
            taken_.fetch_add(1);
        else
            Sleep(10);  // an aborted conduit answers at once
    }
    return nullptr;
}

}  // namespace pallox
