// The query panel's question for a camera's recording days, off the user-interface thread: a
// camera that does not answer holds the device command for the library's whole reply time, and
// the window must go on answering meanwhile. Each question runs on a worker of its own, which
// posts WM_RECORD_DAYS with its serial number to the window that asked; only the latest
// question's days are kept, so the late answer of a camera clicked before never reaches the
// one clicked after.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "common/record_queries.h"
#include "wintypes.h"

// Worker -> query panel: wParam the serial number of the answered question.
constexpr UINT WM_RECORD_DAYS = 10463;

namespace record_days {

using Days = std::vector<record_queries::RecordDate>;
using Ask = std::function<Days()>;

// Starts `ask` on a worker; returns its serial number (from 1 upward). Every earlier question
// is superseded.
int Start(HWND window, Ask ask);
// The days of question `serial` once it is answered and while it is the latest; taken once.
std::optional<Days> Take(int serial);
// Supersedes every question asked so far (the panel goes): their answers are dropped.
void Forget();
// Waits for every worker still running (the program's end, before the device library goes).
void WaitForAll();

}  // namespace record_days
