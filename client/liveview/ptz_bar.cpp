#include "ptz_bar.h"

#include <algorithm>
#include <map>

#include "common/language.h"
#include "common/skin.h"
#include "number_edit.h"
#include "ostrel_resource.h"
#include "preset_cfg_dlg.h"
#include "ptz_command.h"
#include "round_tour_dlg.h"
#include "tile_wall.h"

namespace liveview {

CIDevice* SelectedTileDevice(const WallSet& walls, int monitor) {
    for (const TileWall* wall : walls.Walls())
        if (wall->Monitor() == monitor) return wall->Current(wall->Selected());
    return nullptr;
}

}  // namespace liveview

namespace {

using liveview::kPtzStop;

// The panel's content is this high; a lower panel scrolls.
constexpr int kContentHeight = 570;
constexpr int kLineStep = 10;
// What a resize sets: the scroll page, and the range's end above the panel's height.
constexpr int kResizedPage = 150;
constexpr int kResizedRangeEnd = 720;
constexpr COLORREF kPanelColour = RGB(0xDD, 0xDD, 0xF0);
constexpr int kSpeedItems = 32;
constexpr int kStartSpeedItem = 15;

// The buttons with their skin images (normal, pressed, hover, disabled) and how their shape is cut.
struct ButtonLook {
    int id;
    int images[4];
    int regionMode;
};
constexpr ButtonLook kButtons[] = {
    {IDC_PTZ_UP, {43, 41, 42, 42}, CUniButton::kColumns},
    {IDC_PTZ_DOWN, {22, 20, 21, 21}, CUniButton::kColumns},
    {IDC_PTZ_LEFT, {28, 26, 27, 27}, CUniButton::kRows},
    {IDC_PTZ_RIGHT, {40, 38, 39, 39}, CUniButton::kRows},
    {IDC_PTZ_CENTRE, {19, 17, 18, 18}, CUniButton::kColumns},
    {IDC_PTZ_UP_LEFT, {31, 29, 30, 30}, CUniButton::kAllWhite},
    {IDC_PTZ_UP_RIGHT, {34, 32, 33, 33}, CUniButton::kAllWhite},
    {IDC_PTZ_DOWN_LEFT, {25, 23, 24, 24}, CUniButton::kAllWhite},
    {IDC_PTZ_DOWN_RIGHT, {37, 35, 36, 36}, CUniButton::kAllWhite},
    {IDC_PTZ_ZOOM_IN, {11, 10, 11, 11}, CUniButton::kAllWhite},
    {IDC_PTZ_ZOOM_OUT, {13, 12, 13, 13}, CUniButton::kAllWhite},
    {IDC_PTZ_FOCUS_NEAR, {13, 12, 13, 13}, CUniButton::kAllWhite},
    {IDC_PTZ_FOCUS_FAR, {11, 10, 11, 11}, CUniButton::kAllWhite},
    {IDC_PTZ_IRIS_OPEN, {11, 10, 11, 11}, CUniButton::kAllWhite},
    {IDC_PTZ_IRIS_CLOSE, {13, 12, 13, 13}, CUniButton::kAllWhite},
};
static_assert(std::size(kButtons) == 15);

bool IsStreaming(const CIDevice* device) {
    return device && device->HasViewStream() &&
           device->GetStreamState(device->GetViewStreamIndex()) == kStreamStreaming;
}

// A channel of an NVR is driven through its own and its parent's operations.
bool IsNvrChannel(const CIDevice* device) {
    const CIDevice* parent = device->GetParent();
    return device->GetType() == kDeviceChannel && parent && parent->GetType() == kDeviceNvr;
}

}  // namespace

CPTZBar::CPTZBar(liveview::IPtzHost& host, std::unique_ptr<liveview::PtzSender> sender)
    : CDialog(IDD_PTZ_BAR), host_(host), sender_(std::move(sender)) {}

CPTZBar::~CPTZBar() = default;

BEGIN_MESSAGE_MAP(CPTZBar, CDialog)
ON_MESSAGE(WM_UNIBUTTON_DOWN, &CPTZBar::OnUniButtonDown)
ON_MESSAGE(WM_UNIBUTTON_UP, &CPTZBar::OnUniButtonUp)
ON_CBN_SELCHANGE(IDC_PTZ_SPEED, &CPTZBar::OnSpeedChange)
ON_BN_CLICKED(IDC_PTZ_PRESET_SET, &CPTZBar::OnPresetSet)
ON_BN_CLICKED(IDC_PTZ_PRESET_CALL, &CPTZBar::OnPresetCall)
ON_BN_CLICKED(IDC_PTZ_PRESET_CLEAR, &CPTZBar::OnPresetClear)
ON_BN_CLICKED(IDC_PTZ_IMAGE_DEFAULT, &CPTZBar::OnImageDefault)
ON_BN_CLICKED(IDC_PTZ_TOUR_CONFIG, &CPTZBar::OnTourConfig)
ON_BN_CLICKED(IDC_PTZ_AUTO_POLL, &CPTZBar::OnAutoPollCheck)
ON_EN_CHANGE(IDC_PTZ_PRESET_NUM, &CPTZBar::OnPresetNumChange)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_WINDOWPOSCHANGED()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CPTZBar::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < std::size(kButtons); ++i) DDX_Control(pDX, kButtons[i].id, buttons_[i]);
    DDX_Control(pDX, IDC_PTZ_SPEED, speedBox_);
    DDX_Control(pDX, IDC_PTZ_BRIGHTNESS, brightness_);
    DDX_Control(pDX, IDC_PTZ_CONTRAST, contrast_);
    DDX_Control(pDX, IDC_PTZ_SATURATION, saturation_);
    // The preset number is read without the framework's prompt: an edit being typed into is
    // empty for a moment.
    if (pDX->m_bSaveAndValidate) {
        if (const auto number = ReadPresetNumber()) m_nPresetNum = *number;
    } else {
        liveview::ShowEditNumber(*this, IDC_PTZ_PRESET_NUM, m_nPresetNum);
    }
    DDX_Check(pDX, IDC_PTZ_AUTO_POLL, m_bAutoPoll);
}

BOOL CPTZBar::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_PTZ_BAR);
    for (const int hidden : {IDC_PTZ_IRIS_OPEN, IDC_PTZ_IRIS_CLOSE, IDC_PTZ_IRIS_LABEL})
        if (CWnd* control = GetDlgItem(hidden)) control->ShowWindow(SW_HIDE);

    CRect client;
    GetClientRect(&client);
    SetScrollRange(SB_VERT, 0, std::max(0, kContentHeight - client.Height()));

    for (size_t i = 0; i < std::size(kButtons); ++i) {
        std::map<int, HBITMAP> loaded;  // one handle per image, shared by the states that show it
        HBITMAP images[4];
        for (int state = 0; state < 4; ++state) {
            const int index = kButtons[i].images[state];
            if (!loaded.contains(index)) loaded[index] = LoadSkinBitmap(index);
            images[state] = loaded[index];
        }
        buttons_[i].SetBitmaps(images[0], images[1], images[2], images[3], 0, kButtons[i].regionMode);
        buttons_[i].m_bNotify = TRUE;
    }

    const std::pair<CSliderCtrl*, int> sliders[] = {
        {&brightness_, 127}, {&contrast_, 96}, {&saturation_, 112}};
    for (const auto& [slider, position] : sliders) {
        slider->SetRange(0, 255);
        slider->SetPos(position);
    }

    for (int item = 1; item <= kSpeedItems; ++item) {
        CString text;
        text.Format(L"%d", item);
        speedBox_.AddString(text);
    }
    speedBox_.SetCurSel(kStartSpeedItem);
    OnSpeedChange();

    background_.CreateSolidBrush(kPanelColour);
    return TRUE;
}

void CPTZBar::SetChannel(CIDevice* device) {
    if (!m_hWnd || !IsWindowVisible() || !device) return;
    if (device->GetStreamState(device->GetViewStreamIndex()) != kStreamStreaming) return;
    m_pDevice = device;
    m_bAutoPoll = device->GetPTZEnableAutoPoll() != 0;
    if (!IsNvrChannel(device)) ReadImageParams(device);
    UpdateData(FALSE);
}

void CPTZBar::ReleaseDevice(CIDevice* device) {
    if (!device) return;
    if (m_pDevice == device) m_pDevice = nullptr;
    if (m_pCurDevice == device) m_pCurDevice = nullptr;
    if (held_ && held_->deviceId == device->GetID()) held_.reset();
    sender_->Forget(device->GetID());
}

CIDevice* CPTZBar::LookUpStreamingDevice() {
    m_pCurDevice = host_.SelectedDevice();
    return IsStreaming(m_pCurDevice) ? m_pCurDevice : nullptr;
}

void CPTZBar::SendCommand(int deviceId, LPCWSTR user, LPCWSTR password, int code) {
    sender_->Send(deviceId, code, liveview::BuildPtzCommand(user, password, code, m_nSpeed, m_nPresetNum));
}

void CPTZBar::SendCommand(CIDevice* device, int code) {
    SendCommand(device->GetID(), device->GetUser(), device->GetPassword(), code);
}

LRESULT CPTZBar::OnUniButtonDown(WPARAM wParam, LPARAM /*lParam*/) {
    const int control = static_cast<int>(wParam);
    // A press whose release never came (the mouse was taken away) is stopped first.
    if (held_) OnUniButtonUp(0, 0);
    CIDevice* device = LookUpStreamingDevice();
    if (!device) return 1;
    if (IsNvrChannel(device)) {
        if (const auto move = liveview::NvrMoveOfButton(control)) {
            const CIDevice* parent = device->GetParent();
            device->PtzMove(move->code, move->step, parent->GetNvrSession(), parent->GetWebConnectMode());
        }
        return 1;
    }
    if (control == IDC_PTZ_CENTRE) return 1;
    if (const int code = liveview::PtzCodeOfButton(control); code >= 0) SendCommand(device, code);
    held_ = HeldMove{device->GetID(), device->GetUser(), device->GetPassword()};
    return 1;
}

LRESULT CPTZBar::OnUniButtonUp(WPARAM wParam, LPARAM /*lParam*/) {
    if (static_cast<int>(wParam) == IDC_PTZ_CENTRE || !held_) return 1;
    const HeldMove move = *held_;
    held_.reset();
    SendCommand(move.deviceId, move.user, move.password, kPtzStop);
    return 1;
}

void CPTZBar::OnSpeedChange() {
    const int item = speedBox_.GetCurSel();
    if (item >= 0) m_nSpeed = item * 2 + 1;
}

void CPTZBar::OnPresetSet() {
    if (CIDevice* device = LookUpStreamingDevice()) {
        if (IsNvrChannel(device)) {
            CPresetCfgDlg dialog(device, host_);
            dialog.DoModal();
        } else {
            SendCommand(device, liveview::kPtzStorePreset);
        }
    }
    UpdateData(TRUE);
}

void CPTZBar::OnPresetCall() {
    CIDevice* device = LookUpStreamingDevice();
    UpdateData(TRUE);
    if (!device) return;
    if (IsNvrChannel(device))
        device->GetParent()->GotoNvrPreset(device->GetChannelNum(), static_cast<int>(m_nPresetNum), 0);
    else
        SendCommand(device, liveview::kPtzGotoPreset);
}

void CPTZBar::OnPresetClear() {
    CIDevice* device = LookUpStreamingDevice();
    UpdateData(TRUE);
    if (!device) return;
    if (IsNvrChannel(device))
        device->GetParent()->DeleteNvrPreset(device->GetChannelNum(), static_cast<int>(m_nPresetNum), 0);
    else
        SendCommand(device, liveview::kPtzClearPreset);
}

std::optional<UINT> CPTZBar::ReadPresetNumber() const {
    const auto number = liveview::ReadEditNumber(*this, IDC_PTZ_PRESET_NUM);
    if (!number || *number <= 0 || *number > static_cast<long long>(UINT_MAX)) return std::nullopt;
    return static_cast<UINT>(*number);
}

void CPTZBar::OnPresetNumChange() {
    // An emptied edit is being typed into: the number stays, the edit stays empty.
    if (liveview::EditIsBeingTyped(*this, IDC_PTZ_PRESET_NUM)) return;
    if (const auto number = ReadPresetNumber()) m_nPresetNum = *number;
    liveview::ShowEditNumber(*this, IDC_PTZ_PRESET_NUM, m_nPresetNum);
}

void CPTZBar::ReadImageParams(CIDevice* device) {
    int brightness = 0, contrast = 0, saturation = 0;
    if (!device->GetImageParams(brightness, contrast, saturation)) return;
    brightness_.SetPos(brightness);
    contrast_.SetPos(contrast);
    saturation_.SetPos(saturation);
}

void CPTZBar::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CIDevice* device = host_.SelectedDevice();
    if (IsStreaming(device)) {
        device->SetImageParams(static_cast<BYTE>(brightness_.GetPos()), static_cast<BYTE>(contrast_.GetPos()),
                               static_cast<BYTE>(saturation_.GetPos()), 0);
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CPTZBar::OnImageDefault() {
    CIDevice* device = LookUpStreamingDevice();
    if (!device) return;
    device->SetImageParams(0, 0, 0, 1);
    ReadImageParams(device);
}

void CPTZBar::OnTourConfig() {
    if (!m_pDevice) return;
    CRoundTourDlg dialog(host_);
    dialog.m_pDevice = m_pDevice;
    dialog.DoModal();
}

void CPTZBar::OnAutoPollCheck() {
    UpdateData(TRUE);
    if (!m_pDevice) return;
    m_pDevice->changeBits = 0;
    m_pDevice->SetPTZEnableAutoPoll(m_bAutoPoll);
    host_.ModifyDevice(m_pDevice);
}

void CPTZBar::ScrollContentTo(int position) {
    const int old = GetScrollPos(SB_VERT);
    if (position == old) return;
    SetScrollPos(SB_VERT, position);
    ScrollWindow(0, old - position);
}

void CPTZBar::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* /*pScrollBar*/) {
    int minimum = 0, maximum = 0;
    GetScrollRange(SB_VERT, &minimum, &maximum);
    const int position = GetScrollPos(SB_VERT);
    switch (nSBCode) {
        case SB_LINEUP: ScrollContentTo(std::max(0, position - kLineStep)); break;
        case SB_LINEDOWN: ScrollContentTo(std::min(maximum, position + kLineStep)); break;
        case SB_THUMBTRACK: ScrollContentTo(static_cast<int>(nPos)); break;
        case SB_THUMBPOSITION: SetScrollPos(SB_VERT, static_cast<int>(nPos)); break;
        default: break;
    }
}

BOOL CPTZBar::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    SendMessage(WM_VSCROLL, zDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    return CDialog::OnMouseWheel(nFlags, zDelta, pt);
}

void CPTZBar::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CDialog::OnWindowPosChanged(lpwndpos);
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    int minimum = 0, maximum = 0;
    GetScrollRange(SB_VERT, &minimum, &maximum);
    const int position = GetScrollPos(SB_VERT);
    if (height >= kContentHeight) {
        if (maximum > 0 && position > 0) ScrollContentTo(0);
        SetScrollRange(SB_VERT, 0, 0);
        return;
    }
    // A taller panel shows more of the content: it moves down, at most back to the top.
    if (const int taller = height - kContentHeight + maximum; taller > 0)
        ScrollContentTo(std::max(0, position - taller));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    info.nMax = kResizedRangeEnd - height;
    info.nPage = kResizedPage;
    SetScrollInfo(SB_VERT, &info);
}

HBRUSH CPTZBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const HBRUSH base = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkColor(kPanelColour);
        return background_;
    }
    if (nCtlColor == CTLCOLOR_DLG) return background_;
    return base;
}
