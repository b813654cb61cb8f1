// The clipboard's text for the controls: the display backend's clipboard (the desktop's under
// the sdl backend, one kept in the process under the headless one).
#pragma once

#include <string>

namespace px::win::controls {

std::wstring ClipboardText();
void SetClipboardText(const std::wstring& text);

}  // namespace px::win::controls
