/*
 * Shows a camera's alarm settings and writes them back, with one command for each direction. The
 * members stand between the controls and the camera: a reply fills them and UpdateData(FALSE)
 * shows them, while a save first collects them with UpdateData(TRUE). The level is the exception:
 * it is set on and read from the combo box itself.
 */
#include "alarm_pane.h"

#include "common/language.h"
#include "ostrel_resource.h"

namespace {

// The order matters: an item's index is the level exchanged with the camera, 0 for the lowest to 4
// for the highest.
constexpr UINT kLevelNames[] = {IDS_LEVEL_LOWEST, IDS_LEVEL_LOW, IDS_LEVEL_MIDDLE, IDS_LEVEL_HIGH,
                                IDS_LEVEL_HIGHEST};

}  // namespace

CAlarmConfigPane::CAlarmConfigPane(IConfigHost& host)
    : CConfigPane(IDD_ALARM_CONFIG, host,
                  {IDC_CONFIG_ENABLE, IDC_ALARM_BUZZER, IDC_ALARM_RECORD, IDC_ALARM_PUSH, IDC_ALARM_LEVEL,
                   IDC_CONFIG_START_TIME, IDC_CONFIG_END_TIME}),
      m_startTime(COleDateTime::GetCurrentTime()),
      m_endTime(m_startTime) {}

void CAlarmConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CONFIG_ENABLE, m_bArmed);
    DDX_Check(pDX, IDC_ALARM_BUZZER, m_bBuzzer);
    DDX_Check(pDX, IDC_ALARM_RECORD, m_bRecord);
    DDX_Check(pDX, IDC_ALARM_PUSH, m_bPushMessage);
    DDX_Control(pDX, IDC_ALARM_LEVEL, m_level);
    DDX_DateTimeCtrl(pDX, IDC_CONFIG_START_TIME, m_startTime);
    DDX_DateTimeCtrl(pDX, IDC_CONFIG_END_TIME, m_endTime);
}

BOOL CAlarmConfigPane::OnInitDialog() {
    // Comes first because the base class's data exchange attaches m_level to its combo box, which
    // must exist before names are added.
    CConfigPane::OnInitDialog();
    for (int level = 0; level < static_cast<int>(std::size(kLevelNames)); ++level)
        m_level.SetItemData(m_level.AddString(LoadLangString(kLevelNames[level])), level);
    m_level.SetCurSel(0);
    return TRUE;
}

void CAlarmConfigPane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_alarm", 107, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            m_bArmed = reply.GetInt("enable") == 1;
            m_bBuzzer = reply.GetInt("audio_out") == 1;
            m_bRecord = reply.GetInt("record") == 1;
            m_bPushMessage = reply.GetInt("msg_push") == 1;
            const int level = reply.GetInt("level");
            // A level outside the list clears the selection: with five names, 4 selects the last
            // and 5 selects none.
            m_level.SetCurSel(level >= 0 && level < m_level.GetCount() ? level : -1);
            ReadTimeWindow(reply, m_startTime, m_endTime);
        }
        // Runs after a failed read too, and then puts the members' earlier values back into the
        // boxes and pickers.
        UpdateData(FALSE);
    });
}

void CAlarmConfigPane::SaveToCamera() {
    UpdateData(TRUE);
    Send(
        ConfigCommandKind::kWrite, "set_alarm", 108,
        [&](ConfigRequest& request) {
            request.Number("enable", m_bArmed ? 1 : 0)
                .Number("level", m_level.GetCurSel())
                .Number("audio_out", m_bBuzzer ? 1 : 0)
                .Number("record", m_bRecord ? 1 : 0)
                .Number("msg_push", m_bPushMessage ? 1 : 0);
            AddTimeWindow(request, m_startTime, m_endTime);
        },
        [this](const ConfigReply& reply) { Saved(reply.Succeeded()); });
}
