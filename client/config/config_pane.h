// The pages of the remote configuration dialog: the pane interface the host knows them by, and
// the base every page builds on, which sends its commands through the host and keeps track of
// whether the page may be written.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "afxwin.h"
#include "config_exchange.h"

class CIDevice;

// The three operations the host calls on a page.
class CBaseConfigInferface {
public:
    virtual ~CBaseConfigInferface() = default;
    virtual void SetDevice(CIDevice* device) { m_pDevice = device; }
    // Reads the page's settings from the camera into its controls.
    virtual void Load() = 0;
    // Writes the page's controls to the camera.
    virtual void Save() = 0;

protected:
    CIDevice* m_pDevice = nullptr;  // not owned
};

// How long the page waits for a command: a read leaves the rest of the dialog usable, a write
// (and every other command that changes the camera) makes the tabs and buttons wait too.
enum class ConfigCommandKind { kRead, kWrite };

using ConfigReplyHandler = std::function<void(const ConfigReply&)>;

class CConfigPane;

// What a page needs of its host dialog.
class IConfigHost {
public:
    virtual ~IConfigHost() = default;
    // Queues the request for the page's camera; `handler` runs on the UI thread with the reply
    // unless the page has moved on meanwhile (a later load, another tab, the dialog's end).
    virtual void QueueCommand(CConfigPane& page, ConfigCommandKind kind, const ConfigTarget& target,
                              const ConfigRequest& request, ConfigReplyHandler handler) = 0;
    virtual void EnableHostButton(int id, bool enable) = 0;
    // Ends the dialog (a reset or a completed upload).
    virtual void CloseHost() = 0;
};

class CConfigPane : public CDialog, public CBaseConfigInferface {
public:
    // A click, new selection, new text or new time of a control in `changeControls` is a
    // change of the page (OnSettingChanged, OnTimeChanged).
    CConfigPane(UINT templateId, IConfigHost& host, std::initializer_list<int> changeControls = {});

    // Reads the camera again; a read still running for the page is dropped.
    void Load() final;
    // Writes the page only when its last read succeeded and something on it changed since;
    // otherwise sends nothing and disables OK.
    void Save() final;

    // Bumped by every load and by leaving the page: replies to older requests are dropped.
    int Generation() const { return generation_; }
    void MoveOn() { ++generation_; }

protected:
    // The page's own read and write; `Loaded` and `Saved` report how they ended.
    virtual void LoadFromCamera() = 0;
    virtual void SaveToCamera() = 0;

    // A request in the envelope for the page's camera, queued; false (nothing sent, the handler
    // run with a failed reply) when the device has no camera.
    bool Send(ConfigCommandKind kind, const char* pro, int cmd,
              const std::function<void(ConfigRequest&)>& members, ConfigReplyHandler handler);
    bool Send(ConfigCommandKind kind, const char* pro, int cmd, ConfigReplyHandler handler) {
        return Send(kind, pro, cmd, nullptr, std::move(handler));
    }

    // The last read's outcome: a page whose read failed is never written.
    void Loaded(bool succeeded);
    // A successful write disables OK until the next change.
    void Saved(bool succeeded);
    // Something on the page changed: it may be written, OK is enabled.
    void MarkChanged();
    // Marks the page unchanged without touching OK (after the page itself filled its controls).
    void ClearChanged() { changed_ = false; }
    bool ReadSucceeded() const { return loaded_; }

    void EnableHostButton(int id, bool enable) { host_.EnableHostButton(id, enable); }
    IConfigHost& Host() { return host_; }

    BOOL OnInitDialog() override;
    // Enter and Esc reach the page as IDOK and IDCANCEL: a page ends nothing.
    void OnOK() override {}
    void OnCancel() override {}

    void OnSettingChanged();
    void OnTimeChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // The notifications of every control, routed to the two above for the change controls (none
    // while the page fills its own controls: the framework holds them back meanwhile).
    afx_msg void OnControlChanged(UINT nID);
    afx_msg void OnControlTimeChanged(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool IsChangeControl(int id) const;

    IConfigHost& host_;
    std::vector<int> changeControls_;
    int generation_ = 0;
    bool loaded_ = false;
    bool changed_ = false;
};

// The daily window of the alarm and recording pages: a reply's "start_hour"/"start_min" and
// "stop_hour"/"stop_min" each set their time (seconds 0) when hour and minute are in range, else
// leave it; a request gets "start_min", "stop_min", "start_hour", "stop_hour" in this order, -1
// for both fields of an invalid time.
void ReadTimeWindow(const ConfigReply& reply, COleDateTime& start, COleDateTime& end);
void AddTimeWindow(ConfigRequest& request, const COleDateTime& start, const COleDateTime& end);
