/*
 * Passes clipboard text between the controls and the display backend, keeping no copy here.
 */
#include "clipboard.h"

#include "window/window_system.h"

namespace px::win::controls {

std::wstring ClipboardText() { return Backend().ClipboardText(); }

void SetClipboardText(const std::wstring& text) { Backend().SetClipboardText(text); }

}  // namespace px::win::controls
