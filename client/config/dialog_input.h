// What the device dialogs do alike with the operator's input: refusing an edit, switching between
// two controls, telling a real click of a button from a key that stands for it, and the schedule
// and linkage choices.
#pragma once

#include "afxwin.h"
#include "core/device_checks.h"
#include "core/registry_references.h"

// Shows the message in the application's box, then puts the focus on the dialog's edit with its
// whole text selected, for the operator to correct it.
void RefuseEdit(CDialog& dialog, LPCWSTR message, int editId);

// Enables one control of a pair and disables the other (an address by IP or by domain).
void EnableOneOf(CWnd& dialog, int enabledId, int disabledId);

// The string id of the message refusing a GUID, 0 when there is nothing to refuse.
UINT GuidRefusalText(GuidProblem problem);

// Whether a WM_COMMAND is the click of the dialog's enabled button `id` itself, not Enter or Esc
// standing for IDOK or IDCANCEL.
bool IsClickOf(const CWnd& dialog, int id, WPARAM wParam, LPARAM lParam);

// Whether the message is the Enter key outside a push button: dialogs whose default button
// would act on many devices, or on a page, swallow it; Enter on a focused button still presses
// that button.
bool IsEnterOutsideButton(const MSG& msg);

// The schedule choice: string 160 (data 0), then each schedule in list order (data = its id).
void FillScheduleCombo(CComboBox& combo, const CRegistryReferences& references);
// A linkage choice: string 161 (data 0), then each rule in id order (data = its id).
void FillLinkageCombo(CComboBox& combo, const CRegistryReferences& references);
// Selects the entry whose data are `data`; none when no entry has them.
void SelectByData(CComboBox& combo, int data);
