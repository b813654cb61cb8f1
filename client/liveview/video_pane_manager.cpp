/*
 * Builds the panes and their windows, spreads live-view requests over them and turns the display
 * into a saved snapshot and back. SetMonitors copies the records and lets SetUpMonitor make what
 * is missing; count_ then says how many monitors are in use. A pane slot can be empty, so the
 * loops test each pointer. Recording and restarting go to the shared walls_ first, and the tiles
 * found for the device are refreshed afterwards from its new state.
 */
#include "video_pane_manager.h"

#include <algorithm>

#include "common/language.h"
#include "display_state.h"
#include "ostrel_resource.h"
#include "profile.h"

using namespace liveview;

CVideoPaneManager::CVideoPaneManager(ILiveViewHost& host) : host_(host) {}

// Members die in reverse order of declaration, which would take container_ down before panes_;
// DestroyAll keeps the opposite order.
CVideoPaneManager::~CVideoPaneManager() { DestroyAll(); }

BOOL CVideoPaneManager::SetMonitors(int count, const MonitorRecord* records, CWnd* parent) {
    // With count_ at 0 or 1 a further call is allowed, so one monitor can grow to two: pane 0 is
    // kept and only the missing windows are made.
    if (count_ > 1 || count < 1 || count > 2 || !records) return FALSE;
    std::copy_n(records, count, records_);
    for (int monitor = 0; monitor < count; ++monitor) {
        if (!SetUpMonitor(monitor, parent)) {
            // The failing index equals the number of monitors finished before it: a failure at
            // index 1 leaves count_ at 1.
            count_ = monitor;
            return FALSE;
        }
    }
    count_ = count;
    ::WritePrivateProfileString(L"MONITOR", L"ShowMonitors", std::to_wstring(count).c_str(),
                                ProgramConfigIni().c_str());
    return TRUE;
}

bool CVideoPaneManager::SetUpMonitor(int monitor, CWnd* parent) {
    if (monitor > 0 && !container_) {
        auto container = MakeContainer();
        if (!container->Create()) return false;
        // The holder is stored only once its window exists, so after a failed Create container_ is
        // still null and a later call tries again.
        container_ = std::move(container);
    }
    if (!panes_[monitor]) {
        auto pane = std::make_unique<CVideoPane>(host_, walls_, monitor);
        if (!pane->Create(monitor > 0 ? container_.get() : parent)) return false;
        panes_[monitor] = std::move(pane);
    }
    if (monitor > 0) {
        const RECT& rect = records_[monitor].rect;
        container_->MoveWindow(&rect);
        FitIntoContainer(monitor);
        container_->ShowWindow(SW_SHOW);
    }
    return true;
}

void CVideoPaneManager::FitIntoContainer(int monitor) {
    CVideoPane& pane = *panes_[monitor];
    const RECT& rect = records_[monitor].rect;
    // MoveWindow takes coordinates relative to the parent, so the pane must be in the holder
    // first. A monitor from x 1920 to 3840 then gives a pane 1920 wide at x 0.
    if (pane.GetParent() != container_.get()) pane.SetParent(container_.get());
    pane.MoveWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    pane.ShowWindow(SW_SHOW);
}

void CVideoPaneManager::AttachPane(int monitor) {
    if (monitor < 1 || monitor >= count_ || !panes_[monitor] || !container_) return;
    FitIntoContainer(monitor);
}

void CVideoPaneManager::DestroyAll() {
    // The second pane can be a child of the holder's window; destroying the holder first would
    // take that pane's window away while its object still lives.
    for (auto& pane : panes_) pane.reset();
    container_.reset();
    count_ = 0;
}

void CVideoPaneManager::DestroyExtraMonitors() {
    panes_[1].reset();
    container_.reset();
    // A holder left by a SetMonitors that failed halfway is cleared above even though count_ is
    // already 1; a count_ of 0 stays 0.
    if (count_ > 1) count_ = 1;
}

CVideoPane* CVideoPaneManager::Pane(int monitor) const {
    return monitor >= 0 && monitor < 2 ? panes_[monitor].get() : nullptr;
}

void CVideoPaneManager::ApplyLanguage() {
    for (const auto& pane : panes_)
        if (pane && pane->m_hWnd) TranslateDialog(pane->m_hWnd, IDD_VIDEO_PANE);
}

void CVideoPaneManager::StopView(CIDevice* device, bool clearLast) { walls_.StopView(device, clearLast); }

void CVideoPaneManager::SetRecord(CIDevice* device, bool wanted, bool automatic) {
    walls_.SetRecord(device, wanted, automatic);
    for (const auto& pane : panes_) {
        if (!pane) continue;
        if (const int tile = pane->Wall().FindTile(device); tile >= 0) pane->Tile(tile).RefreshBar();
    }
}

void CVideoPaneManager::SwitchRecord(int action, CIDevice* device) {
    if (!device) return;
    for (const auto& pane : panes_) {
        if (!pane) continue;
        const int tile = pane->Wall().FindTile(device);
        // A tile whose device has no view stream does not count as showing it, and the search goes
        // on to the next pane.
        if (tile < 0 || !device->HasViewStream()) continue;
        pane->SwitchRecord(action, device);
        pane->Tile(tile).RefreshBar();
        return;
    }
    if (panes_[0]) panes_[0]->SwitchRecord(action, device);
}

void CVideoPaneManager::RestartView(CIDevice* device, bool view, bool record) {
    walls_.RestartView(device, view, record);
    if (CVideoPlayer* player = FindPlayer(device)) {
        // RefreshBar writes the caption with its R or P marker; UpdateTitle comes second, so a
        // stream that is still connecting ends up without one.
        player->RefreshBar();
        player->UpdateTitle(device);
    }
}

CVideoPlayer* CVideoPaneManager::FindPlayer(const CIDevice* device) const {
    for (const auto& pane : panes_) {
        if (!pane) continue;
        if (const int tile = pane->Wall().FindTile(device); tile >= 0) return &pane->Tile(tile);
    }
    return nullptr;
}

void CVideoPaneManager::UpdateTitle(CIDevice* device) {
    for (const auto& pane : panes_)
        if (pane) pane->ShowName(device);
}

void CVideoPaneManager::UpdateStreamTitle(CIDevice* device) {
    for (const auto& pane : panes_)
        if (pane) pane->UpdateTitle(device);
}

void CVideoPaneManager::UpdateStreams() { walls_.UpdateStreams(host_.Local().mainStreamLayout); }

void CVideoPaneManager::ReleaseDevice(const CIDevice* device) { walls_.ReleaseDevice(device); }

BOOL CVideoPaneManager::SaveDisplay(const DeviceMap& devices, bool saveRecord) {
    return SaveDisplay(ProgramConfigIni(), devices, saveRecord);
}

void CVideoPaneManager::LoadDisplay(const DeviceMap& devices) { LoadDisplay(ProgramConfigIni(), devices); }

BOOL CVideoPaneManager::SaveDisplay(const std::wstring& iniPath, const DeviceMap& devices, bool saveRecord) {
    DisplaySnapshot state;
    for (int monitor = 0; monitor < count_; ++monitor)
        if (panes_[monitor]) state.layouts.push_back(panes_[monitor]->Layout());
    for (const auto& [id, device] : devices) {
        // A null device still adds an entry, with present left unset, so the snapshot keeps the
        // map's order and length.
        SavedDevice saved;
        if (device) {
            saved.present = true;
            saved.id = device->GetID();
            if (device->HasViewStream()) {
                const int monitor = device->GetMonitorIndex();
                const CVideoPane* pane = Pane(monitor);
                // A streaming device whose pane has no tile for it is saved with its monitor and
                // kNoTilePosition.
                const int tile = pane ? pane->Wall().FindTile(device) : -1;
                if (pane)
                    saved.liveView =
                        TilePlace{tile >= 0 ? pane->Wall().PositionOf(tile) : kNoTilePosition, monitor};
            }
            // A recording that carries a schedule id is not saved as manual.
            saved.manualRecord = device->IsRecording() && !device->GetRecordScheduleID();
        }
        state.devices.push_back(saved);
    }
    return SaveDisplayState(iniPath, state, saveRecord) ? TRUE : FALSE;
}

void CVideoPaneManager::LoadDisplay(const std::wstring& iniPath, const DeviceMap& devices) {
    const LoadedDisplay loaded = LoadDisplayState(iniPath, count_, static_cast<int>(devices.size()));
    // Layouts are restored before the views start, so the saved positions meet walls that already
    // have their saved layout.
    for (int monitor = 0; monitor < count_ && monitor < static_cast<int>(loaded.layouts.size()); ++monitor)
        if (panes_[monitor]) panes_[monitor]->SetLayout(loaded.layouts[monitor]);
    for (const DisplayPlacement& placement : loaded.placements) {
        CIDevice* device = host_.FindDevice(placement.id);
        CVideoPane* pane = Pane(placement.tile.monitor);
        // Placements of a device the host no longer finds, or of a monitor without a pane, are
        // skipped.
        if (device && pane) pane->Wall().StartViewAt(device, placement.tile.position);
    }
}
