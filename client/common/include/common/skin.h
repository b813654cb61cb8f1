// Skins: the bitmaps and icons of the windows are files in the "skin" folder beside the
// program, addressed by an image index through "skin.ini" in that folder. Its sections are
// skin ids in decimal (the skin id is the language in force, 0 for the built-in texts), its
// keys image indexes in decimal, its values file names relative to the skin folder.
//
// A lookup reads the key from the current skin's section and, when that section has no value
// for it, from section "0", so a language's skin only needs the images it changes. An image
// found nowhere gives NULL or the empty path; callers keep their default look then.
#pragma once

#include "cstring.h"
#include "wintypes.h"

void SetSkinID(int skinId);
int GetSkinID();

// The image's full path (the skin folder followed by the file name); empty when unlisted.
CString GetSkinImagePath(int index);
// The image loaded from its file; NULL when unlisted or unreadable. The caller owns the handle.
HBITMAP LoadSkinBitmap(int index);
HICON LoadSkinIcon(int index);
