// The login dialog's bitmap buttons: a bitmap button with nothing of its own.
#pragma once

#include "afxwin.h"

class CIBitmapButton : public CBitmapButton {};
