// The number edits of the PTZ panel and the preset tour dialog, read and written without the
// framework's prompt: an edit being typed into is empty or holds a lone sign for a moment.
#pragma once

#include <optional>

#include "afxwin.h"

namespace liveview {

// The edit's text as a whole decimal number; nothing for an empty or unreadable text.
std::optional<long long> ReadEditNumber(const CWnd& dialog, int id);
// Whether the edit is empty or holds a lone minus: the user is typing a number.
bool EditIsBeingTyped(const CWnd& dialog, int id);
// Writes the number into the edit when its text differs (the same text is left alone, caret and
// all).
void ShowEditNumber(CWnd& dialog, int id, long long number);

}  // namespace liveview
