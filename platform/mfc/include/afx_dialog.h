// Dialogs of the class framework: CDialog (modal, modeless, and child panes), CDialogEx,
// CPropertyPage as a child page, and dialog data exchange (DDX) and validation (DDV).
//
// A dialog is made by the window layer's dialog manager from a DIALOG template of the program's
// resources; the object is attached before the dialog's first message and sees all of them. The
// base OnInitDialog adds the template's initial combo-box strings and moves the members into
// the controls (UpdateData(FALSE)), so a derived OnInitDialog that calls it first finds both.
//
// DoModal runs the layer's modal loop (the owner disabled meanwhile, WM_KICKIDLE to the dialog
// when idle); messages in it pass the framework's PreTranslateMessage walk first, so a dialog's
// PreTranslateMessage override sees its keys. The application's idle work does not run there.
//
// Commands the dialog does not handle go on to its owner and then the application, but only
// commands from menus and accelerators (ids 0x8000-0xEFFF) and their updates: control
// notifications stay with the dialog.
//
// UpdateData(TRUE) reads the controls through DoDataExchange; the first DDX/DDV that fails shows
// the framework's prompt (Chinese when the layer's prompt language is 2052, else English), puts
// the focus on the control (an edit's text selected) and stops the exchange: UpdateData answers
// FALSE and OnOK keeps the dialog open. While UpdateData runs, the controls' notifications to the
// dialog are ignored (setting an edit's text does not run its EN_CHANGE handler).
#pragma once

#include "afx_time.h"
#include "afx_wnd.h"
#include "cstring.h"
#include "winuser.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // The template's id (0 for a named template).
    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    // The EndDialog result; -1 when the dialog could not be made. The owner is the parent's
    // top-level window, else the main window (unless that is this dialog), else the thread's
    // active window.
    virtual INT_PTR DoModal();
    // A modeless dialog (or a child pane, for a WS_CHILD template) under pParentWnd, the main
    // window when null.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // Combo strings of the template, then UpdateData(FALSE); TRUE gives the first control the focus.
    virtual BOOL OnInitDialog();
    // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    virtual void OnCancel();
    // Ends a modal dialog's loop with nResult; hides a modeless dialog.
    void EndDialog(int nResult);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    LPCDLGTEMPLATE FindTemplate() const;
    BOOL CreateFromTemplate(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd);

    // The template the window was made from (its combo strings).
    LPCDLGTEMPLATE template_ = nullptr;
};

// The dialog procedure of the framework's dialogs: WM_INITDIALOG to OnInitDialog.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// CDialog with the same members.
class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)

public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
        : CDialog(lpszTemplateName, pParentWnd) {}
};

// A page made from a child template, created with Create in the window that shows it (a tab
// control's parent); there is no property sheet. Enter and Esc act for the dialog around it, and
// its own OnOK and OnCancel end nothing.
class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    void OnOK() override;
    void OnCancel() override;

    // The page's caption: the string nIDCaption (empty without one).
    CString m_strCaption;
};

// ---- dialog data exchange ---------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    // TRUE: from the controls into the members, with validation; FALSE: into the controls.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control of the last DDX, which DDV and Fail refer to.
    HWND m_hWndLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Ends the exchange: the focus to the last control (its text selected when an edit), and
    // UpdateData answers FALSE. The prompt, if any, was shown before.
    [[noreturn]] void Fail();
};

// An edit's text as a string or a decimal number (int: optional sign; UINT: no minus). A
// number that does not parse or does not fit is refused with the prompt "Please enter an
// integer." ("Please enter a positive integer." for UINT).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// A check box's state: 0, 1, or 2 for indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A combo box's selection index (-1 for none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A date-time picker's value. Saving a picker without a valid value makes the COleDateTime null
// and leaves the CTime as it was; loading a time that is not valid leaves the picker as it was.
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// An IP address control's four fields as one DWORD, the first field in the high byte; blank
// fields are 0.
void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value);
// Subclasses the control into rControl on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// On saving, values outside [minVal, maxVal] are refused with "Please enter an integer between
// %1 and %2.".
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
// On saving, a longer text is refused with "Please enter no more than %1 characters."; on
// loading, the last control (an edit) is limited to nChars characters.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
