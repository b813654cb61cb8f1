// The device library's callbacks of the playback program. They run on the library's threads and
// only post: a client's event to the window given as its user value (a remote replay's channel
// pane), a clip export's progress likewise. A null user value posts nothing.
#pragma once

#include "Pallox.h"

// WM_PLAY_EVENT: wParam the client, lParam value << 16 | the kind's low 16 bits.
void OnLibraryMessage(NET_CLIENT client, int kind, int value, uint32_t userValue);
// WM_CLIP_PROGRESS: wParam the status, lParam the value.
void OnClipProgress(NET_CLIP clip, int status, int value, uintptr_t userValue);
