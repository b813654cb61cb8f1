/*
 * Routes control notifications of a settings page and decides when the page may be written. A
 * click, selection, text or time change of a listed control marks the page changed and enables OK.
 * Load starts a new generation and has the page read the camera; the page reports the outcome
 * through Loaded. Save writes only after a successful read followed by a change, and Saved clears
 * the mark. Send resolves the device's camera and queues a request with the host.
 */
#include "config_pane.h"

#include <algorithm>
#include <utility>

#include "common/language.h"
#include "log.h"

CConfigPane::CConfigPane(UINT templateId, IConfigHost& host, std::initializer_list<int> changeControls)
    : CDialog(templateId), host_(host), changeControls_(changeControls) {}

bool CConfigPane::IsChangeControl(int id) const {
    return std::find(changeControls_.begin(), changeControls_.end(), id) != changeControls_.end();
}

// The ranges span all 16-bit control ids, so the list given to the constructor does the filtering.
BEGIN_MESSAGE_MAP(CConfigPane, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 0, 0xFFFF, &CConfigPane::OnControlChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, 0, 0xFFFF, &CConfigPane::OnControlChanged)
ON_CONTROL_RANGE(EN_CHANGE, 0, 0xFFFF, &CConfigPane::OnControlChanged)
ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, 0, 0xFFFF, &CConfigPane::OnControlTimeChanged)
END_MESSAGE_MAP()

void CConfigPane::OnControlChanged(UINT nID) {
    if (IsChangeControl(static_cast<int>(nID))) OnSettingChanged();
}

void CConfigPane::OnControlTimeChanged(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    if (IsChangeControl(static_cast<int>(nID))) OnTimeChanged(pNMHDR, pResult);
}

BOOL CConfigPane::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, m_nIDHelp);
    return TRUE;
}

void CConfigPane::Load() {
    // Raised before the read starts, so the new request already belongs to the new generation.
    ++generation_;
    LoadFromCamera();
}

void CConfigPane::Save() {
    if (!loaded_ || !changed_) {
        EnableHostButton(IDOK, false);
        return;
    }
    SaveToCamera();
}

bool CConfigPane::Send(ConfigCommandKind kind, const char* pro, int cmd,
                       const std::function<void(ConfigRequest&)>& members, ConfigReplyHandler handler) {
    const std::optional<ConfigTarget> target = ResolveConfigTarget(m_pDevice);
    // Here the handler runs before Send returns, so a caller must have its own state ready before
    // the call.
    if (!target) {
        Log("remote configuration: %s (%d) not sent, the device has no camera", pro, cmd);
        handler(ConfigReply());
        return false;
    }
    ConfigRequest request(pro, cmd, *target);
    if (members) members(request);
    host_.QueueCommand(*this, kind, *target, request, std::move(handler));
    return true;
}

void CConfigPane::Loaded(bool succeeded) {
    // After a failed read, later edits still enable OK, but Save refuses until a read succeeds.
    loaded_ = succeeded;
    changed_ = false;
}

void CConfigPane::Saved(bool succeeded) {
    // A failed write keeps the changed mark and leaves OK alone, so the same values can be sent
    // again.
    if (!succeeded) return;
    changed_ = false;
    EnableHostButton(IDOK, false);
}

void CConfigPane::MarkChanged() {
    changed_ = true;
    EnableHostButton(IDOK, true);
}

void CConfigPane::OnSettingChanged() { MarkChanged(); }

void CConfigPane::OnTimeChanged(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    *pResult = 0;
    MarkChanged();
}

namespace {

void ReadTimeOfDay(const ConfigReply& reply, const char* hourName, const char* minuteName,
                   COleDateTime& time) {
    const int hour = reply.GetInt(hourName);
    const int minute = reply.GetInt(minuteName);
    // Hour and minute are judged together: 24:00 or 12:60 leaves the whole time as it was.
    if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) time.SetTime(hour, minute, 0);
}

struct TimeOfDay {
    int hour = -1;
    int minute = -1;
};

TimeOfDay TimeOfDayOf(const COleDateTime& time) {
    // The default members give -1 for both fields, values that ReadTimeOfDay rejects as out of
    // range.
    if (time.GetStatus() != COleDateTime::valid) return {};
    return {time.GetHour(), time.GetMinute()};
}

}  // namespace

void ReadTimeWindow(const ConfigReply& reply, COleDateTime& start, COleDateTime& end) {
    // The ends are independent: start 8:30 with stop 25:00 sets the start and leaves the end.
    ReadTimeOfDay(reply, "start_hour", "start_min", start);
    ReadTimeOfDay(reply, "stop_hour", "stop_min", end);
}

void AddTimeWindow(ConfigRequest& request, const COleDateTime& start, const COleDateTime& end) {
    const TimeOfDay from = TimeOfDayOf(start);
    const TimeOfDay to = TimeOfDayOf(end);
    request.Number("start_min", from.minute)
        .Number("stop_min", to.minute)
        .Number("start_hour", from.hour)
        .Number("stop_hour", to.hour);
}
