// "ComboLBox": the drop-down list of a combo box, an owned, topmost pop-up that never takes
// the activation and holds the mouse capture while shown. It shows the combo's items and a
// highlight that follows the mouse; a release over an item picks it, a press outside closes
// the list, a press on its scroll bar scrolls it. Made and destroyed by its ComboBox, whose object it is
// given at creation.
#pragma once

#include "control.h"

namespace px::win::controls {

class ComboBox;

class ComboList : public Control {
public:
    using Control::Control;

    int Hot() const { return hot_; }
    // Highlights an item and scrolls it into view.
    void SetHot(int index);
    void ScrollBy(int rows);
    int Rows() const;

protected:
    std::optional<LRESULT> OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate(const CREATESTRUCT& cs) override;
    void OnPaint(HDC dc) override;
    void OnLButtonDown(POINT pt, WPARAM keys) override;
    void OnLButtonUp(POINT pt, WPARAM keys) override;
    void OnMouseMove(POINT pt, WPARAM keys) override;
    void OnCaptureChanged() override;
    void OnCancelMode() override;
    HFONT DefaultFont() const override;

private:
    int ItemAt(POINT pt) const;
    void UpdateScrollBar();
    void OnScroll(WORD code);
    // A press on the scroll bar: its own tracking loop runs, then the list takes the capture back.
    bool TrackScrollBar(POINT pt);

    ComboBox* combo_ = nullptr;
    int top_ = 0;               // first item shown
    int hot_ = -1;              // highlighted item
    bool trackingBar_ = false;  // the scroll bar holds the capture for a while
};

}  // namespace px::win::controls
