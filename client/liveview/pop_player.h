// The pop-up player: a small window that plays one device's live stream by itself, outside the
// video wall. The main window keeps a few of them for showing a device on an alarm: it titles
// one with the device's name, shows it, marks it in use and starts it; Cancel stops and hides it.
#pragma once

#include <array>
#include <memory>

#include "Pallox.h"
#include "afxwin.h"
#include "live_view_host.h"

class CPopPlayer : public CDialog {
public:
    explicit CPopPlayer(liveview::ILiveViewHost& host);
    ~CPopPlayer() override;

    // Makes the window (hidden), owned by the main window.
    BOOL Create(CWnd* owner);

    // Plays the device's sub stream into the picture static. A stream playing before stops
    // first; an id the host does not know changes nothing; a device behind the relay server is
    // only remembered.
    void StartPlay(int deviceId);
    // Cancel: the stream stops, the player forgets its device and hides.
    void Stop() { OnCancel(); }

    int DeviceId() const { return deviceId_; }
    NET_CLIENT Client() const { return client_; }
    bool InUse() const { return inUse_; }
    void SetInUse(bool inUse) { inUse_ = inUse; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void StopClient();

    liveview::ILiveViewHost& host_;
    NET_CLIENT client_ = nullptr;
    bool inUse_ = false;
    int deviceId_ = 0;
};

namespace liveview {

// To the main window: wParam the device to show in a pop-up player.
inline constexpr UINT WM_ALARM_POPUP_VIDEO = WM_USER + 60;

// The main window's pop-up players for showing a device on an alarm.
class PopPlayerSet {
public:
    static constexpr int kPlayers = 6;

    explicit PopPlayerSet(ILiveViewHost& host);
    // Makes every player's window (hidden), owned by the main window.
    BOOL Create(CWnd* owner);

    // The player for the device: the one that plays it already, else the first hidden one
    // (player 0 when all are shown), titled with the device's name, shown when asked, in use and
    // playing the device.
    CPopPlayer& ShowDevice(int deviceId, bool show);
    // Every player showing the device takes the title (after a rename).
    void Rename(int deviceId, LPCWSTR title);
    // The device is being deleted: its players stop and hide at once.
    void ReleaseDevice(int deviceId);

    CPopPlayer& Player(int index) { return *players_[index]; }

private:
    ILiveViewHost& host_;
    std::array<std::unique_ptr<CPopPlayer>, kPlayers> players_;
};

}  // namespace liveview
