// What the device dialogs do alike when the operator's input is refused or a choice switches
// between two controls.
#pragma once

#include "afxwin.h"
#include "core/device_checks.h"

// Shows the message in the application's box, then puts the focus on the dialog's edit with its
// whole text selected, for the operator to correct it.
void RefuseEdit(CDialog& dialog, LPCWSTR message, int editId);

// Enables one control of a pair and disables the other (an address by IP or by domain).
void EnableOneOf(CWnd& dialog, int enabledId, int disabledId);

// The string id of the message refusing a GUID, 0 when there is nothing to refuse.
UINT GuidRefusalText(GuidProblem problem);
