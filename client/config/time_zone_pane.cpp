/*
 * Shows the camera's reported time and lets the operator choose a zone from a fixed table. Loading
 * matches the camera's offset against the table and selects that entry; saving sends the selected
 * entry's offset together with the computer's time at that moment. The combo box and the table are
 * tied by index, so the order of the table matters to both directions.
 */
#include "time_zone_pane.h"

#include "common/language.h"
#include "ostrel_resource.h"
#include "winclock.h"

#include <ctime>

namespace {

struct TimeZoneEntry {
    const wchar_t* name;
    // Minutes to add to local time to get UTC, so zones east of Greenwich are negative: GMT+8:00
    // is -480 and GMT-3:30 is 210.
    int minutesWest;  // "tz_offset_min"
    const wchar_t* english;
    const wchar_t* chinese;
};

// Each offset occurs once, which lets a load identify an entry by its offset alone.
constexpr TimeZoneEntry kZones[] = {
    {L"GMT-12:00", 720, L"International Date Line", L"国际日期变更线"},
    {L"GMT-11:00", 660, L"Alaska Norm Time", L"阿拉斯加诺姆时间"},
    {L"GMT-10:00", 600, L"Hawaiian Standard Time", L"夏威夷标准时间"},
    {L"GMT-9:00", 540, L"Alaska Standard Time", L"阿拉斯加标准时间"},
    {L"GMT-8:00", 480, L"Pacific Standard Time ", L"太平洋标准时间"},
    {L"GMT-7:00", 420, L"Mountain Standard Time", L"山地标准时间"},
    {L"GMT-6:00", 360, L"Central Standard Time", L"中部标准时间"},
    {L"GMT-5:00", 300, L"Eastern Standard Time ", L"东部标准时间"},
    {L"GMT-4:00", 240, L"Canadian Standard Time", L"加拿大标准时间"},
    {L"GMT-3:30", 210, L"Newfoundland Standard Time", L"纽芬兰标准时间"},
    {L"GMT-3:00", 180, L"Brasilia time", L"巴西利亚时间"},
    {L"GMT-2:30", 150, L"Newfoundland Summer Time", L"纽芬兰夏时制"},
    {L"GMT-2:00", 120, L"Fernando Dinoronia Time , Brazil", L"巴西费尔南多.迪诺罗尼亚岛时间"},
    {L"GMT-1:00", 60, L"West Africa Time", L"西非时间"},
    {L"GMT+0:00", 0, L"London time", L"伦敦时间"},
    {L"GMT+1:00", -60, L"Central European Time", L"中欧时间"},
    {L"GMT+2:00", -120, L"Israel Standard Time", L"以色列标准时间"},
    {L"GMT+3:00", -180, L"Baghdad Time", L"巴格达时间"},
    {L"GMT+3:30", -210, L"Iran time", L"伊朗时间"},
    {L"GMT+4:00", -240, L"Mauritius Time", L"毛里求斯时间"},
    {L"GMT+4:30", -270, L"Afghan Time", L"阿富汗时间"},
    {L"GMT+5:00", -300, L"Maldives Time", L"马尔代夫时间"},
    {L"GMT+6:00", -360, L"Russian Omsk Time", L"俄罗斯鄂木斯克时间"},
    {L"GMT+6:30", -390, L"Burma time", L"缅甸时间"},
    {L"GMT+7:00", -420, L"Christmas Island time , Australia", L"澳大利亚圣诞岛时间"},
    {L"GMT+8:00", -480, L"Beijing Time, China", L"中国北京时间"},
    {L"GMT+9:00", -540, L"Japanese Standard Time", L"日本标准时间"},
    {L"GMT+10:00", -600, L"Guam Standard Time", L"关岛标准时间"},
    {L"GMT+11:00", -660, L"Russian Magadan Time Zone", L"俄罗斯马加丹时区"},
    {L"GMT+12:00", -720, L"New Zealand Standard Time", L"新西兰标准时间"},
};

constexpr int kDeviceTimeChars = 1024;

// The computer's local time read as standard time (no daylight saving), as seconds since 1970
// UTC: what the camera takes as "utc_date_time".
std::time_t LocalStandardTime() {
    const std::time_t now = static_cast<std::time_t>(px::CurrentClock().WallTime() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    // localtime_r sets this flag during daylight saving, and clearing it makes mktime read the
    // same clock digits as standard time. In a zone one hour ahead of UTC, 10:00 UTC in summer
    // shows as 12:00 and comes back as 11:00 UTC, an hour later than the real time; in winter the
    // value is unchanged.
    local.tm_isdst = 0;
    return std::mktime(&local);
}

}  // namespace

CTimeZoneConfigPane::CTimeZoneConfigPane(IConfigHost& host)
    : CConfigPane(IDD_TIME_ZONE_CONFIG, host, {IDC_TIME_ZONE_LIST}) {}

void CTimeZoneConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TIME_ZONE_LIST, m_zones);
    DDX_Text(pDX, IDC_TIME_ZONE_DEVICE_TIME, m_strDeviceTime);
}

BOOL CTimeZoneConfigPane::OnInitDialog() {
    // The base call comes first because the data exchange it runs attaches m_zones, which must be
    // bound before entries are added.
    CConfigPane::OnInitDialog();
    const bool chinese = GetLanguageId() == kLangChinese;
    for (int zone = 0; zone < static_cast<int>(std::size(kZones)); ++zone) {
        CString entry;
        entry.Format(L"%s(%s)", kZones[zone].name, chinese ? kZones[zone].chinese : kZones[zone].english);
        // The table index is stored with the entry, so saving finds the zone through the item
        // data. The text reads like "GMT+8:00(Beijing Time, China)"; every language but Chinese
        // gets the English name.
        m_zones.SetItemData(m_zones.AddString(entry), zone);
    }
    m_zones.SetCurSel(0);
    return TRUE;
}

void CTimeZoneConfigPane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_time_parms", 125, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            // A reply without the time keeps the text shown before.
            if (const std::optional<CString> time = reply.GetText("date_time", kDeviceTimeChars))
                m_strDeviceTime = *time;
            const int minutesWest = reply.GetInt("tz_offset_min");
            for (int zone = 0; zone < static_cast<int>(std::size(kZones)); ++zone) {
                if (kZones[zone].minutesWest != minutesWest) continue;
                // This selects by table index, so the box must list its entries in table order. An
                // offset not in the table, such as -330, leaves the selection as it was.
                m_zones.SetCurSel(zone);
                break;
            }
        }
        UpdateData(FALSE);
    });
}

void CTimeZoneConfigPane::SaveToCamera() {
    const int zone = static_cast<int>(m_zones.GetItemData(m_zones.GetCurSel()));
    const int utc = static_cast<int>(LocalStandardTime());
    // The request builder holds zone and utc by reference, so it must run before this function
    // returns; the reply handler captures only this.
    Send(
        ConfigCommandKind::kWrite, "set_time_parms", 126,
        [&](ConfigRequest& request) {
            request.Number("tz_offset_min", kZones[zone].minutesWest).Number("utc_date_time", utc);
        },
        [this](const ConfigReply& reply) { Saved(reply.Succeeded()); });
}
