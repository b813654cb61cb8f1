/*
 * Keeps the tick boxes, the channel flags and the count in step. A click reads all boxes into the
 * flags, compares the clicked one with its earlier value, and writes the flags back.
 */
#include "nvr_channel_dlg.h"

#include "brindle_resource.h"
#include "common/language.h"

BEGIN_MESSAGE_MAP(CNVRChannelDlg, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CHANNEL_1, IDC_CHANNEL_24, &CNVRChannelDlg::OnChannelClicked)
END_MESSAGE_MAP()

CNVRChannelDlg::CNVRChannelDlg(CWnd* pParent) : CDialog(IDD_NVR_CHANNEL, pParent) {}

void CNVRChannelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Relies on the control ids following IDC_CHANNEL_1 without gaps.
    for (int i = 0; i < kChannels; ++i) DDX_Check(pDX, IDC_CHANNEL_1 + i, channels[static_cast<size_t>(i)]);
}

BOOL CNVRChannelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_NVR_CHANNEL);
    for (int i = 0; i < kChannels; ++i) {
        CString number;
        number.Format(L"%d", i + 1);
        SetDlgItemText(IDC_CHANNEL_1 + i, number);
    }
    return TRUE;
}

void CNVRChannelDlg::OnChannelClicked(UINT id) {
    const size_t index = id - IDC_CHANNEL_1;
    // Saved before UpdateData overwrites it, since only a real change may move the count.
    const BOOL before = channels[index];
    UpdateData(TRUE);
    const BOOL ticked = channels[index];
    if (ticked != before) {
        if (ticked && tickedCount >= kMaxTicked)
            channels[index] = FALSE;  // a fifth channel is not taken
        else
            tickedCount += ticked ? 1 : -1;
    }
    // Unticks the box on screen when its flag was reset above.
    UpdateData(FALSE);
}
