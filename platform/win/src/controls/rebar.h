// "ReBarWindow32": bands in rows, each a gripper, an optional title and a child window that the
// rebar sizes to the band (the band's child becomes the rebar's child). A band is as wide as
// its size (RBBIM_SIZE) or its child's minimum and header, the last of a row takes the rest;
// RBBS_BREAK starts a row. The background bitmap is tiled from the rebar's corner with
// RBBS_FIXEDBMP, from the band's otherwise. Children's WM_COMMAND and WM_NOTIFY go on to the
// rebar's parent with its answer. Bands are not dragged.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace px::win::controls {

class Rebar : public Control {
public:
    using Control::Control;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnPaint(HDC dc) override;
    void OnSize(int, int) override { Layout(); }
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    HFONT DefaultFont() const override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    struct Band {
        REBARBANDINFOW info;
        std::wstring text;
        RECT rect{};  // worked out by Layout
    };

    bool Valid(WPARAM index) const { return static_cast<size_t>(index) < bands_.size(); }
    LRESULT SetBand(WPARAM index, const REBARBANDINFOW* info, bool insert);
    LRESULT GetBand(WPARAM index, REBARBANDINFOW* info) const;
    int HeaderWidth(const Band& band) const;
    bool HasGripper(const Band& band) const;
    // Places the bands and their children and keeps the rebar's height to its rows.
    void Layout();
    int height_ = 0;
    std::vector<Band> bands_;
};

}  // namespace px::win::controls
