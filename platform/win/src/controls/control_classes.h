// Registration of the controls' window classes ("Button", "Static", "Edit", "ComboBox",
// "ComboLBox", "SysListView32", "SysHeader32", "msctls_progress32", "SysTreeView32",
// "tooltips_class32", "SysTabControl32", "msctls_trackbar32", "SysDateTimePick32" with its
// drop-down month grid, "SysIPAddress32", "msctls_statusbar32", "ToolbarWindow32",
// "ReBarWindow32"), run once when the window layer's library is loaded
// (and harmless again later).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "control.h"

namespace px::win::controls {

void RegisterControlClasses();

// The controls dialog templates may use, by registered class name, with what each reads of its
// style.
const std::vector<std::pair<std::wstring_view, const StyleSupport*>>& TemplateControlStyles();

}  // namespace px::win::controls
