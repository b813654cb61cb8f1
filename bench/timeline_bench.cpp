// The time line with a row of 10 000 pieces against one of 100 (a day of back-to-back pieces,
// 1 s apart), on the headless backend: marking the minute maps (per piece), a whole repaint of
// the form, and one clock tick of the play time through the day (finding the playing piece and
// asking for the next). Each must stay within twice the small row's. Build with the release
// preset.
#include <vector>

#include "afxwin.h"
#include "channel_form.h"
#include "playback_bench.h"

namespace {

class QuietHost : public TimelineHost {
public:
    CWnd* CommandWindow() override { return nullptr; }
    void SetPlayTime(int) override {}
    void RequestPlay(int, int, int, int, const std::wstring&) override { ++requests; }
    void CloseChannel(int) override {}
    int requests = 0;
};

struct Figures {
    double mark = 0, repaint = 0, tick = 0;
};

Figures Measure(int pieces) {
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1100, 170), nullptr,
                  0);
    CChannelForm form;
    QuietHost player;
    form.Create(&host);
    form.SetView(&player);
    form.MoveWindow(0, 0, 1100, 170);
    form.ShowWindow(SW_SHOW);
    std::vector<RecordSegment> row;
    const int length = 86400 / pieces;
    for (int i = 0; i < pieces; ++i)
        row.push_back(RecordSegment{1, i * length, (i + 1) * length - 1, 9, 0, L"D:\\Record\\piece.h265"});
    Figures f;
    f.mark = bench::BestMicroseconds(3, pieces, [&] {
        form.Row().segments = row;
        form.Row().channel = 1;
        form.Row().visible = true;
        form.RebuildMinuteMaps(1, TRUE);
    });
    bench::Pump();
    f.repaint = bench::BestMicroseconds(5, 1, [&] {
        form.Invalidate();
        form.UpdateWindow();
    });
    constexpr int kTicks = 2000;
    f.tick = bench::BestMicroseconds(3, kTicks, [&] {
        float t = 0;
        for (int i = 0; i < kTicks; ++i) {
            t += 43;  // across the day
            form.TrackPlayTime(t, false);
        }
    });
    form.DestroyWindow();
    host.DestroyWindow();
    return f;
}

}  // namespace

int main() {
    return bench::RunHeadless([] {
        const Figures small = Measure(100);
        const Figures large = Measure(10000);
        bench::Header("time line: a row of 100 pieces against 10 000", "100", "10 000");
        bool ok = bench::Report("minute maps, per piece", small.mark, large.mark, 2);
        ok &= bench::Report("whole repaint", small.repaint, large.repaint, 2);
        ok &= bench::Report("clock tick", small.tick, large.tick, 2);
        return ok;
    });
}
