/*
 * Carries one channel's name, description and number between the device object and the page's
 * controls. SetChannel copies them from the channel into the members, and OnSave takes the
 * controls' text back through DoDataExchange, has the name accepted, then sets the channel and
 * hands it on with the shared settings.
 */
#include "channel_pane.h"

#include "core/device.h"
#include "ostrel_resource.h"

namespace {
constexpr int kNameChars = 63, kDescriptionChars = 127;
}  // namespace

CChannelProperty::CChannelProperty(CDeviceRegistry& registry, const UserSession& session)
    : CDevicePage(IDD_CHANNEL_PAGE, {IDC_CHAN_MOTION, IDC_CHAN_INPUT, IDC_CHAN_SCHEDULE}, registry, session) {
}

void CChannelProperty::DoDataExchange(CDataExchange* pDX) {
    CDevicePage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CHAN_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, kNameChars);
    DDX_Text(pDX, IDC_CHAN_DESCRIPTION, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kDescriptionChars);
    DDX_Text(pDX, IDC_CHAN_NUMBER, m_nChannelNum);
}

BOOL CChannelProperty::OnInitDialog() {
    CDevicePage::OnInitDialog();
    // The control exists only once the base has created the dialog, so this follows the base call.
    SendDlgItemMessage(IDC_CHAN_NAME, EM_SETREADONLY, TRUE, 0);
    return TRUE;
}

void CChannelProperty::SetChannel(CIDevice* channel) {
    if (!channel) return;
    LoadShared(channel);
    m_strName = channel->GetName();
    m_strDescription = channel->GetDescription();
    m_nChannelNum = channel->GetChannelNum();
    LoadDone();
}

void CChannelProperty::OnSave() {
    // UpdateData fails when a text exceeds its limit, which leaves the channel untouched.
    if (!device_ || !UpdateData(TRUE)) return;
    CIDevice* channel = device_;
    if (!AcceptName(m_strName, *channel, IDC_CHAN_NAME)) return;
    channel->SetName(m_strName);
    channel->SetDescription(m_strDescription);
    channel->SetChannelNum(m_nChannelNum);
    WriteSharedAndApply(channel);
}
