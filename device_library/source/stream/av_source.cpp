#include "av_source.h"

#include "client_recorder.h"
#include "connection_format.h"
#include "display_consumer.h"
#include "library_state.h"
#include "media_receivers.h"
#include "shared_audio.h"
#include "stream_session.h"
#include "winsync.h"

#include <algorithm>

namespace pallox {

CAVSource_TUTK::CAVSource_TUTK(const SourceClient& client, ClientKind kind, std::string startTime)
    : CAVSource(client), kind_(kind), startTime_(std::move(startTime)) {}

CAVSource_TUTK::~CAVSource_TUTK() {
    Halt();
    video_.reset();
    audio_.reset();
    if (stopEvent_) CloseHandle(stopEvent_);
    if (lostEvent_) CloseHandle(lostEvent_);
}

bool CAVSource_TUTK::Open() {
    const bool deviceRecording = kind_ == ClientKind::kDeviceRecording;
    stream_ = std::make_unique<StreamSession>(client_.params, deviceRecording, startTime_);
    stopEvent_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    lostEvent_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    format_ = std::make_unique<ConnectionFormat>();
    if (!stopEvent_ || !lostEvent_) return false;
    context_.reset(new ReceiverContext{client_, deviceRecording, *stream_, *format_, lostEvent_});
    video_ = std::make_unique<VideoReceiver>(*context_);
    audio_ = std::make_unique<AudioReceiver>(*context_);
    return true;
}

void CAVSource_TUTK::Stop() {
    if (stopped_) return;
    Halt();
    client_.recorder.StopAll();
    client_.events.Notify(1, kStateLost);  // the stop notice: the state itself is not changed
}

void CAVSource_TUTK::Halt() {
    stopped_ = true;
    RequestStop();
    if (stopEvent_) SetEvent(stopEvent_);
    if (stream_) {
        // A connection attempt or a command waiting for its reply is cut at once; a running
        // stream gets the time to tell the device to stop.
        if (!streaming_.load() || !Wait(kOrderlyStopMs)) stream_->Interrupt();
    }
    Wait();
}

int CAVSource_TUTK::SetDevicePaused(bool paused) { return stream_ ? stream_->SetPaused(paused) : 0; }

void CAVSource_TUTK::EndConnection() {
    video_->RequestStop();
    audio_->RequestStop();
    stream_->Close();  // the reads on the closed session return
    video_->Stop();
    audio_->Stop();
    client_.display.Stop();
    client_.display.CloseDecoder();
    // What this connection queued goes with it: the next one's display and sound begin with its
    // own frames, which may be of another codec.
    client_.video.Clear();
    SharedAudio::Instance().DropQueuedIfAudible(client_.handle);
    streaming_.store(false);
}

void* CAVSource_TUTK::Thread() {
    ThreadStarted();
    LibraryGlobals& globals = Globals();
    int retriesLeft = globals.retries.load();
    bool attempted = false;
    auto reconnectWaitMs = [&] { return DWORD(std::max(globals.reconnectSeconds.load(), 0)) * 1000u; };
    for (;;) {
        if (retriesLeft != -1 && attempted) --retriesLeft;
        ResetEvent(lostEvent_);
        client_.events.SetState(kStateConnecting);
        StreamSession::OpenResult result = stream_->Open();
        if (IsStopRequested()) {
            if (result == StreamSession::kOpened) stream_->Close();
            return nullptr;
        }
        if (result != StreamSession::kOpened) {
            if (result == StreamSession::kRefused)
                client_.events.SetState(kStateRefused);
            else
                client_.events.Notify(NET_EVENT_LINK_FAILURE, static_cast<int>(stream_->LinkFailure()));
            if (retriesLeft != -1 && retriesLeft <= 0) break;
            if (WaitForSingleObject(stopEvent_, reconnectWaitMs()) == WAIT_OBJECT_0 || IsStopRequested())
                break;
            client_.events.SetState(kStateWaitingRetry);
            attempted = true;
            continue;
        }

        format_->NewConnection();
        relayed_.store(stream_->Relayed());
        streaming_.store(true);
        streamingSinceMs_.store(client_.clock.Now());
        client_.events.SetState(kStateStreaming);
        if (video_->Start() != 0) {
            stream_->Close();
            streaming_.store(false);
            break;
        }
        if (audio_->Start() != 0) {
            video_->Stop();
            stream_->Close();
            streaming_.store(false);
            break;
        }
        HANDLE events[2] = {stopEvent_, lostEvent_};
        DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + 1 || IsStopRequested()) {
            EndConnection();
            break;
        }
        client_.events.SetState(kStateLost);
        EndConnection();
        retriesLeft = -1;  // a stream that ran is reconnected without limit
        attempted = true;
        if (WaitForSingleObject(stopEvent_, reconnectWaitMs()) == WAIT_OBJECT_0 || IsStopRequested())
            return nullptr;
    }
    if (!IsStopRequested()) client_.events.SetState(kStateGaveUp);
    return nullptr;
}

}  // namespace pallox
