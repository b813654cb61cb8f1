/*
 * Keeps the page layout in an INI file and runs the program's exit. One key table drives both
 * reading and writing, so the two agree on section and names. RunExitSequence calls the steps in a
 * fixed order, storing the exit record early and writing the layout near the end.
 */
#include "core/frame_exit.h"

#include "common/language.h"
#include "log.h"
#include "profile.h"

namespace {

constexpr LPCWSTR kLayoutSection = L"LAYOUT";

// The pages' keys in the order the exit writes them.
struct LayoutKey {
    LPCWSTR name;
    BOOL PageLayout::*page;
    // False for a key that is read at start but left alone by WritePageLayout.
    bool written;
};
constexpr LayoutKey kLayoutKeys[] = {
    {L"device tree", &PageLayout::deviceTree, true}, {L"group tree", &PageLayout::groupTree, true},
    {L"ptz bar", &PageLayout::ptzBar, true},         {L"map tree", &PageLayout::mapTree, false},
    {L"alarm list", &PageLayout::alarmList, true},   {L"log list", &PageLayout::logList, true},
    {L"tool bar", &PageLayout::toolBar, true},
};

// True for "0" or "000", false for empty text, so a missing key leaves the page at its default.
bool IsZero(const wchar_t* text) {
    bool digits = false;
    for (; *text; ++text) {
        if (*text != L'0') return false;
        digits = true;
    }
    return digits;
}

}  // namespace

PageLayout ReadPageLayout(LPCWSTR iniFile) {
    PageLayout layout;
    for (const LayoutKey& key : kLayoutKeys) {
        wchar_t value[16] = {};
        GetPrivateProfileString(kLayoutSection, key.name, L"", value, 16, iniFile);
        if (IsZero(value)) layout.*key.page = FALSE;
    }
    return layout;
}

BOOL WritePageLayout(LPCWSTR iniFile, const PageLayout& layout) {
    BOOL written = TRUE;
    for (const LayoutKey& key : kLayoutKeys)
        if (key.written)
            written &=
                WritePrivateProfileString(kLayoutSection, key.name, layout.*key.page ? L"1" : L"0", iniFile);
    return written;
}

OperLogRecord MakeExitRecord(const CString& user, int64_t now) {
    const CString type = LoadLangString(kLogTypeExit);
    return {now, user, type, user + L" " + type};
}

void RunExitSequence(IExitSteps& steps, const CString& user, int64_t now, LPCWSTR iniFile) {
    steps.StopTimers();
    steps.RemoveInputHooks();
    StoreOperLog(MakeExitRecord(user, now));
    steps.SaveDisplay();
    steps.RequestWorkersStop();
    steps.DisconnectAll();
    // Comes after the stop request, which it waits on, and before the alarm events are freed, so
    // no joined worker can still use them.
    steps.JoinWorkers();
    steps.FreeAlarmEvents();
    if (!WritePageLayout(iniFile, steps.CurrentPageLayout())) Log("Layout not written to %S", iniFile);
    steps.StopGuardian();
    Log("System Exit");
}
