// "msctls_progress32": a bar filled in proportion to its position within its range, drawn as
// highlight-coloured blocks (or one smooth bar with PBS_SMOOTH) inside a sunken border.
// Positions are kept within the range; every message that moves the position returns the
// one before.
#pragma once

#include "control.h"

namespace px::win::controls {

class Progress : public Control {
public:
    using Control::Control;
    // What the control reads of its style; the template style marks of its styles agree.
    static const StyleSupport kStyles;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(HDC dc) override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}

private:
    LRESULT SetRange(int low, int high);
    LRESULT SetPosition(int position);

    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int step_ = 10;
};

}  // namespace px::win::controls
