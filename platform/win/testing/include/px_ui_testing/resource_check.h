// The resource check: loads every resource of the program's table as the program would. Each
// dialog is created (hidden when it can be, a child dialog inside a host window), given its
// template's combo-box strings and destroyed; each menu, string, accelerator table, tool bar,
// bitmap, icon, cursor and PNG is loaded, and the version block read. Needs a display backend
// (the headless one in tests).
#pragma once

#include <string>
#include <vector>

namespace px::ui_testing {

// One line per problem ("DIALOG 102: control 1005 has 0 of its 2 items"); empty when every
// resource loads.
std::vector<std::string> CheckProgramResources();

}  // namespace px::ui_testing
