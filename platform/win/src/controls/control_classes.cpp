// The window classes of the layer's controls, registered once when the window layer is loaded.
// Each control keeps its object in the first pointer-sized slot of its window's extra bytes.
#include "control_classes.h"

#include <mutex>

#include "button.h"
#include "combo_box.h"
#include "combo_list.h"
#include "date_time_picker.h"
#include "edit.h"
#include "header.h"
#include "ip_address.h"
#include "list_view.h"
#include "progress.h"
#include "rebar.h"
#include "static.h"
#include "status_bar.h"
#include "tab_control.h"
#include "tool_bar.h"
#include "tooltip.h"
#include "track_bar.h"
#include "tree_view.h"

namespace px::win::controls {

namespace {

void RegisterControl(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor) {
    WNDCLASS wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    // Reserves the slot at offset 0 where RunControl keeps the object pointer; without it the
    // pointer could not be stored and each message would find no object.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursor(0, cursor);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

}  // namespace

// Reached from the static initialiser below and from both InitCommonControls functions. The once
// flag lets the first call register the classes and makes a concurrent caller wait until they all
// have been, so no name is registered twice.
void RegisterControlClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // CS_DBLCLKS makes the second press of a double click arrive as WM_LBUTTONDBLCLK.
        // Control's default handler treats that as another press, so a control that doesn't
        // override it still sees both clicks; classes without the style get WM_LBUTTONDOWN twice.
        RegisterControl(L"Button", ControlWindowProc<Button>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(L"Static", ControlWindowProc<Static>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(L"Edit", ControlWindowProc<Edit>, CS_DBLCLKS, IDC_IBEAM);
        RegisterControl(L"ComboBox", ControlWindowProc<ComboBox>, CS_DBLCLKS, IDC_ARROW);
        // CS_SAVEBITS suits a short-lived pop-up: the system may keep the pixels beneath it and
        // restore them on closing, sparing the windows below a repaint.
        RegisterControl(L"ComboLBox", ControlWindowProc<ComboList>, CS_SAVEBITS, IDC_ARROW);
        RegisterControl(WC_LISTVIEW, ControlWindowProc<ListView>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(WC_HEADER, ControlWindowProc<Header>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(PROGRESS_CLASS, ControlWindowProc<Progress>, 0, IDC_ARROW);
        RegisterControl(WC_TREEVIEW, ControlWindowProc<TreeView>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(TOOLTIPS_CLASS, ControlWindowProc<Tooltip>, CS_SAVEBITS, IDC_ARROW);
        RegisterControl(WC_TABCONTROL, ControlWindowProc<TabControl>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(TRACKBAR_CLASS, ControlWindowProc<TrackBar>, 0, IDC_ARROW);
        RegisterControl(DATETIMEPICK_CLASS, ControlWindowProc<DateTimePicker>, 0, IDC_ARROW);
        RegisterControl(L"DateTimeMonthGrid", ControlWindowProc<MonthGrid>, CS_SAVEBITS, IDC_ARROW);
        RegisterControl(WC_IPADDRESS, ControlWindowProc<IpAddress>, 0, IDC_IBEAM);
        RegisterControl(STATUSCLASSNAME, ControlWindowProc<StatusBar>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(TOOLBARCLASSNAME, ControlWindowProc<ToolBar>, CS_DBLCLKS, IDC_ARROW);
        RegisterControl(REBARCLASSNAME, ControlWindowProc<Rebar>, CS_DBLCLKS, IDC_ARROW);
    });
}

// Holds a subset of the registered classes; the names here must match those given to
// RegisterControl. Only the addresses of the kStyles objects are taken, so building the table does
// not depend on their having been initialised. The returned reference stays valid until static
// objects are destroyed.
const std::vector<std::pair<std::wstring_view, const StyleSupport*>>& TemplateControlStyles() {
    static const std::vector<std::pair<std::wstring_view, const StyleSupport*>> kClasses = {
        {L"Button", &Button::kStyles},
        {L"Static", &Static::kStyles},
        {L"Edit", &Edit::kStyles},
        {L"ComboBox", &ComboBox::kStyles},
        {WC_LISTVIEW, &ListView::kStyles},
        {WC_TREEVIEW, &TreeView::kStyles},
        {WC_TABCONTROL, &TabControl::kStyles},
        {TRACKBAR_CLASS, &TrackBar::kStyles},
        {PROGRESS_CLASS, &Progress::kStyles},
        {DATETIMEPICK_CLASS, &DateTimePicker::kStyles},
    };
    return kClasses;
}

namespace {
// The classes exist as soon as the window layer is loaded, before any program code runs.
const bool g_registered = (RegisterControlClasses(), true);
}  // namespace

}  // namespace px::win::controls

// The requested class set is not consulted: any non-null argument ensures that all the classes are
// registered.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce) return FALSE;
    px::win::controls::RegisterControlClasses();
    return TRUE;
}

void InitCommonControls() { px::win::controls::RegisterControlClasses(); }
