// The choosers' own texts, in Chinese when the layer's prompt language is 2052 and in English
// otherwise, and the prompts they show over themselves.
#pragma once

#include <string>

#include "winuser.h"

namespace px::win::choosers {

enum class Text {
    kOpenTitle,
    kSaveTitle,
    kFolderTitle,
    kLookIn,
    kFileName,
    kFilesOfType,
    kFolder,
    kOpen,
    kSave,
    kOk,
    kCancel,
    kUp,
    kComputer,
    kName,
    kSize,
    kOutside,      // %s: the path
    kMissingPath,  // %s: the path
    kFileNotFound,
    kInvalidName,
    kReplace,
};

std::wstring TextOf(Text text);
// The prompt `text` (with the path in it) over the chooser, titled as the chooser.
int Prompt(HWND chooser, Text text, const std::wstring& path, UINT type);

}  // namespace px::win::choosers
