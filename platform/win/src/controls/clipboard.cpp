#include "clipboard.h"

#include "window/window_system.h"

namespace px::win::controls {

std::wstring ClipboardText() { return Backend().clipboardText(); }

void SetClipboardText(const std::wstring& text) { Backend().setClipboardText(text); }

}  // namespace px::win::controls
