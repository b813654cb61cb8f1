// The main program's tool bar: a tool bar whose buttons take their tips from the language
// strings, with a load meter (two bars: CPU and network load in percent) at its right end.
#pragma once

#include "afxwin.h"

// The load meter: two framed bars with their figures, drawn over what the tool bar shows
// behind it.
class CSysTable : public CStatic {
public:
    CSysTable() = default;

    int m_nCpu = 0;      // percent; the bar is clamped to 0..100, the text shows the value
    int m_nNetwork = 0;  // percent
    CDC m_dcBack;        // the parent's pixels behind the meter, made at a paint
    CFont m_fontText;    // made at the first paint
    CString m_strNetLabel;

protected:
    afx_msg void OnPaint();
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()

private:
    // Copies what the parent paints behind the meter, without the meter, into m_dcBack.
    void RenewBackground(const CRect& client);
    void DrawRow(CDC& dc, CRect row, int percent, const CString& text) const;

    CBitmap m_bmpBack;
    bool m_bBackStale = true;  // the meter moved or changed size since the copy
};

class CToolbarEx : public CToolBar {
public:
    CToolbarEx() = default;

    // New load figures; nothing happens when they are the ones shown.
    void SetUsage(int nCpu, int nNetwork);

    CSysTable m_wndLoad;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetInfoTip(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHotItemChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void ParentNotify(UINT message, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
