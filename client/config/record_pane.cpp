/*
 * Reads the camera's recording settings into the page and writes them back as one command. Both
 * directions go through Send, whose reply handler fills the members or reports the outcome with
 * Loaded and Saved. Values without a control stay in the members between the two.
 */
#include "record_pane.h"

#include "ostrel_resource.h"

namespace {

// The camera's value of a switched-on recording.
constexpr int kRecordingOn = 4;

}  // namespace

// Both pickers start from the same current time, so they hold a valid value before a reply
// arrives.
CRecordConfigPane::CRecordConfigPane(IConfigHost& host)
    : CConfigPane(IDD_RECORD_CONFIG, host, {IDC_CONFIG_ENABLE, IDC_CONFIG_START_TIME, IDC_CONFIG_END_TIME}),
      m_startTime(COleDateTime::GetCurrentTime()),
      m_endTime(m_startTime) {}

void CRecordConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CONFIG_ENABLE, m_bRecording);
    DDX_DateTimeCtrl(pDX, IDC_CONFIG_START_TIME, m_startTime);
    DDX_DateTimeCtrl(pDX, IDC_CONFIG_END_TIME, m_endTime);
}

void CRecordConfigPane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_record_parms", 121, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            // A nonzero value counts as on, but saving sends kRecordingOn: a camera that reported
            // 1 gets 4 back.
            m_bRecording = reply.GetInt("enable") != 0;
            m_nRecordDuration = reply.GetInt("record_duration");
            m_nCover = reply.GetInt("cover");
            m_nChannel = reply.GetInt("chno");
            ReadTimeWindow(reply, m_startTime, m_endTime);
        }
        // Also runs after a failed read, when the controls show the members' unchanged values.
        UpdateData(FALSE);
    });
}

void CRecordConfigPane::SaveToCamera() {
    UpdateData(TRUE);
    Send(
        ConfigCommandKind::kWrite, "set_record_parms", 122,
        [&](ConfigRequest& request) {
            request.Number("enable", m_bRecording ? kRecordingOn : 0)
                .Number("record_duration", m_nRecordDuration)
                .Number("cover", m_nCover)
                .Number("chno", m_nChannel);
            AddTimeWindow(request, m_startTime, m_endTime);
        },
        [this](const ConfigReply& reply) { Saved(reply.Succeeded()); });
}
