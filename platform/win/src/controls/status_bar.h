// "msctls_statusbar32": a row of sunken parts with texts along the bottom of its parent. The
// bar takes its own height (a text line + 8) and the parent's width whenever it is sized, so a
// parent passes WM_SIZE on to it. With SBARS_SIZEGRIP a grip fills the bottom right corner.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class StatusBar : public Control {
public:
    using Control::Control;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnPaint(HDC dc) override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Part {
        int right = -1;  // -1: to the window's right edge
        std::wstring text;
        UINT flags = 0;  // SBT_*
    };

    RECT PartRect(size_t part) const;
    void Place();  // along the parent's bottom (or top), as wide as the parent

    std::vector<Part> parts_{Part{}};
};

}  // namespace px::win::controls
