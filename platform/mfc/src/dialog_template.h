// Dialog templates of the program's resources, for dialogs and form views.
#pragma once

#include "winuser.h"

namespace px::mfc {

// The DIALOG resource lpszTemplateName of the resource module, or null.
LPCDLGTEMPLATE FindDialogTemplate(LPCTSTR lpszTemplateName);

}  // namespace px::mfc
