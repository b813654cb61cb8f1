// Programs and documents started in tests: while a recorder is alive, ShellExecute,
// CreateProcess and WinExec record what they were asked to start and start nothing.
#pragma once

#include <vector>

#include "process.h"

namespace px::ui_testing {

class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    // Every start so far, in order.
    std::vector<px::LaunchRequest> Launches() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace px::ui_testing
