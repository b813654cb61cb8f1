/*
 * Hands a message to the one process-wide sink, or writes it to the log while none is set; a
 * string id is first turned into its text.
 */
#include "core/app_message.h"

#include <atomic>

#include "common/language.h"
#include "log.h"

namespace {

std::atomic<AppMessageSink*> g_sink{nullptr};

}  // namespace

void SetAppMessageSink(AppMessageSink* sink) { g_sink = sink; }

void ShowAppMessage(LPCWSTR text, LPCWSTR caption) {
    if (AppMessageSink* sink = g_sink) {
        sink->ShowMessage(text ? text : L"", caption);
        return;
    }
    Log("Message: %S", text ? text : L"");
}

void ShowAppMessage(UINT id) { ShowAppMessage(LoadLangString(id)); }
