/*
 * Runs the monitor choice from enumeration to result. OnInitDialog has each monitor sent to
 * OnMonitorFound, which fills the caller's records, then sorts them, enables the choices they
 * allow and shows the stored one. The field count_ changes meaning on the way: it counts monitors
 * found during enumeration, and from the first ShowSplit on it is the chosen output count that
 * MonitorCount() returns. The stored choice is only read here; saving a new one is left to the
 * caller.
 */
#include "monitor_config.h"

#include <algorithm>
#include <string>

#include "common/language.h"
#include "display_state.h"
#include "ostrel_resource.h"
#include "profile.h"

using namespace liveview;

namespace liveview {

// A count without a case gives zero columns, which OnPaint takes as the sign to draw only the
// background.
SplitGrid GridOfSplit(int split) {
    switch (split) {
        case 1: return {1, 1};
        case 2: return {2, 1};
        case 4: return {2, 2};
        case 9: return {3, 3};
        case 12: return {4, 3};
        case 16: return {4, 4};
        default: return {};
    }
}

void SortMonitorRecords(MonitorRecord* records, int count) {
    // The top edge decides first, and exactly: a right-hand monitor at top -200 comes before a
    // left-hand one at top 0. Only equal tops are ordered by left edge.
    const auto before = [](const RECT& a, const RECT& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    };
    for (int i = 0; i + 1 < count; ++i) {
        int first = i;
        for (int j = i + 1; j < count; ++j)
            if (before(records[j].rect, records[first].rect)) first = j;
        // Only rectangles move, so number 1 ends up with the first position in sort order. If
        // monitor 1 was found at left 1920 and monitor 2 at left 0, with equal tops, number 1
        // afterwards has left 0.
        std::swap(records[i].rect, records[first].rect);
    }
}

}  // namespace liveview

namespace {

// The output choices: each radio button's count, which is also how many monitors it needs.
struct SplitChoice {
    int button;
    int split;
};
// This table drives enabling, the initial check mark and the click handling. A new choice also
// needs a case in GridOfSplit and a button id inside one of the ranges of the dialog's message
// map.
constexpr SplitChoice kSplits[] = {{IDC_MONITOR_SINGLE, 1},  {IDC_MONITOR_DUAL, 2},
                                   {IDC_MONITOR_FOUR, 4},    {IDC_MONITOR_NINE, 9},
                                   {IDC_MONITOR_TWELVE, 12}, {IDC_MONITOR_SIXTEEN, 16}};

// The message must be sent, not posted, because the rectangle is valid only during this callback.
// Returning TRUE continues the enumeration, even when the dialog has already kept two monitors.
BOOL MonitorEnumProc(HMONITOR monitor, HDC, LPRECT rect, LPARAM dialog) {
    ::SendMessage(static_cast<HWND>(dialog), WM_MONITOR_FOUND, static_cast<WPARAM>(monitor),
                  reinterpret_cast<LPARAM>(rect));
    return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMonitorTable, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CMonitorTable::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_3DFACE));
    const SplitGrid grid = GridOfSplit(split_);
    if (!grid.columns) return;
    CPen pen(PS_SOLID, 2, RGB(122, 77, 111));
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    // Multiplying before dividing makes neighbouring cells share an edge and the last one reach
    // the border: 100 pixels in three columns give edges at 0, 33, 66 and 100.
    const int width = client.Width();
    const int height = client.Height();
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
            dc.Rectangle(width * column / grid.columns, height * row / grid.rows,
                         width * (column + 1) / grid.columns, height * (row + 1) / grid.rows);
    // The pen is destroyed before the device context, so it has to be deselected first.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

BEGIN_MESSAGE_MAP(CMonitorConfig, CDialog)
ON_MESSAGE(WM_MONITOR_FOUND, &CMonitorConfig::OnMonitorFound)
ON_CONTROL_RANGE(BN_CLICKED, IDC_MONITOR_SINGLE, IDC_MONITOR_DUAL, &CMonitorConfig::OnSplitChosen)
ON_CONTROL_RANGE(BN_CLICKED, IDC_MONITOR_FOUR, IDC_MONITOR_SIXTEEN, &CMonitorConfig::OnSplitChosen)
ON_CBN_SELCHANGE(IDC_MONITOR_COMBO, &CMonitorConfig::OnComboChanged)
END_MESSAGE_MAP()

CMonitorConfig::CMonitorConfig(std::span<MonitorRecord, 2> records, bool interactive, CWnd* parent)
    : CDialog(IDD_MONITOR_CONFIG, parent), records_(records), interactive_(interactive) {}

// The window handle travels as the callback's parameter, so the dialog window must exist before
// this is called.
BOOL CMonitorConfig::EnumerateMonitors() {
    return ::EnumDisplayMonitors(0, nullptr, MonitorEnumProc, static_cast<LPARAM>(m_hWnd));
}

LRESULT CMonitorConfig::OnMonitorFound(WPARAM, LPARAM rect) {
    // The span holds two records; this test keeps a third monitor from being written past its end.
    if (count_ < 2 && rect) {
        records_[count_] = MonitorRecord{count_ + 1, *reinterpret_cast<const RECT*>(rect)};
        ++count_;
    }
    return 0;
}

BOOL CMonitorConfig::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_MONITOR_CONFIG);
    combo_.SubclassDlgItem(IDC_MONITOR_COMBO, this);
    preview_.SubclassDlgItem(IDC_MONITOR_PREVIEW, this);
    count_ = 0;
    // A failure is reported but does not end the dialog: it goes on with whatever was found,
    // possibly nothing.
    if (!EnumerateMonitors()) AfxMessageBox(LoadLangString(IDS_MONITOR_INFO_FAILED), MB_OK);
    // Saved now because ShowSplit below overwrites count_, while the number of monitors is still
    // needed to decide on closing.
    const int kept = count_;
    SortMonitorRecords(records_.data(), kept);

    CString countText;
    countText.Format(L"%s   %d", LoadLangString(IDS_MONITOR_COUNT), kept);
    SetDlgItemText(IDC_MONITOR_COUNT, countText);
    for (const SplitChoice& choice : kSplits) GetDlgItem(choice.button)->EnableWindow(kept >= choice.split);

    int shown =
        static_cast<int>(::GetPrivateProfileInt(L"MONITOR", L"ShowMonitors", 0, ProgramConfigIni().c_str()));
    // A missing entry reads as 0 and falls back to single output, as does a stored 2 when only one
    // monitor is attached.
    if (shown <= 0 || shown > kept) shown = 1;
    const auto* choice = std::find_if(std::begin(kSplits), std::end(kSplits),
                                      [shown](const SplitChoice& c) { return c.split == shown; });
    CheckDlgButton(choice != std::end(kSplits) ? choice->button : IDC_MONITOR_SINGLE, BST_CHECKED);
    preview_.SetRecords(records_.data());
    // Has to come before the EndDialog below, since it puts the output count where the caller
    // reads it.
    ShowSplit(shown);
    // Nothing to choose (at most one monitor, or the stored choice uses them all): the caller
    // gets the stored choice without the dialog staying up.
    if (!interactive_ && (kept <= 1 || kept == shown)) EndDialog(IDOK);
    return TRUE;
}

void CMonitorConfig::ShowSplit(int split) {
    count_ = split;
    preview_.SetSplit(split);
    preview_.Invalidate();
}

void CMonitorConfig::OnSplitChosen(UINT id) {
    for (const SplitChoice& choice : kSplits)
        if (choice.button == static_cast<int>(id)) ShowSplit(choice.split);
}

void CMonitorConfig::OnComboChanged() { ShowSplit(combo_.GetCurSel() + 1); }

// Cancelling an interactive dialog ends with IDCANCEL and leaves count_ at the last choice shown,
// so the caller must check the dialog's result. Otherwise cancelling counts as accepting single
// output.
void CMonitorConfig::OnCancel() {
    if (interactive_) {
        CDialog::OnCancel();
        return;
    }
    count_ = 1;
    EndDialog(IDOK);
}
