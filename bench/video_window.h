// The window class of the benchmarks' video windows.
#pragma once

namespace bench {

// Registered at the first call: windows that leave their client area to the video (no
// background; WM_PAINT only validates).
const wchar_t* VideoWindowClass();

}  // namespace bench
