// Registration of the controls' window classes ("Button", "Static", "Edit", "ComboBox",
// "ComboLBox", "SysListView32", "SysHeader32", "msctls_progress32"), run once when the window
// layer's library is loaded (and harmless again later).
#pragma once

namespace px::win::controls {

void RegisterControlClasses();

}  // namespace px::win::controls
