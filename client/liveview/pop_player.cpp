#include "pop_player.h"

#include "common/language.h"
#include "log.h"
#include "ostrel_resource.h"

CPopPlayer::CPopPlayer(liveview::ILiveViewHost& host) : CDialog(IDD_POP_PLAYER), host_(host) {}

CPopPlayer::~CPopPlayer() {
    if (m_hWnd) DestroyWindow();
    StopClient();
}

BOOL CPopPlayer::Create(CWnd* owner) { return CDialog::Create(IDD_POP_PLAYER, owner); }

BEGIN_MESSAGE_MAP(CPopPlayer, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CPopPlayer::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_POP_PLAYER);
    return TRUE;
}

void CPopPlayer::StartPlay(int deviceId) {
    CIDevice* device = host_.FindDevice(deviceId);
    if (!device) return;
    StopClient();
    deviceId_ = deviceId;
    // Streams through the relay server are not started here.
    if (device->GetTransType()) return;
    // The device's own start record, with no events back to the device: the player's stream is
    // none of the device's streams. The library resolves the device by its UID itself.
    ClientStartParams params{};
    if (!device->MakeClientStart(kSubStream, params)) {
        Log("PopPlayer start failed! device:%S", device->GetName());
        return;
    }
    params.userData = 0;
    client_ = NET_ClientStart(&params);
    if (!client_) {
        Log("PopPlayer start failed! device:%S", device->GetName());
        return;
    }
    CWnd* picture = GetDlgItem(IDC_POP_PLAYER_VIDEO);
    NET_ClientStartView(client_);
    NET_ClientSetWnd(client_, picture ? picture->m_hWnd : 0);
}

void CPopPlayer::StopClient() {
    if (!client_) return;
    NET_ClientStop(client_);
    client_ = nullptr;
}

void CPopPlayer::OnCancel() {
    ShowWindow(SW_HIDE);
    inUse_ = false;
    deviceId_ = 0;
    StopClient();
}

void CPopPlayer::OnDestroy() {
    StopClient();
    deviceId_ = 0;
    CDialog::OnDestroy();
}

namespace liveview {

PopPlayerSet::PopPlayerSet(ILiveViewHost& host) : host_(host) {
    for (auto& player : players_) player = std::make_unique<CPopPlayer>(host);
}

BOOL PopPlayerSet::Create(CWnd* owner) {
    for (auto& player : players_)
        if (!player->Create(owner)) return FALSE;
    return TRUE;
}

CPopPlayer& PopPlayerSet::ShowDevice(int deviceId, bool show) {
    for (auto& player : players_)
        if (player->DeviceId() == deviceId && deviceId != 0) return *player;
    CPopPlayer* chosen = players_[0].get();
    for (auto& player : players_) {
        if (!player->IsWindowVisible()) {
            chosen = player.get();
            break;
        }
    }
    const CIDevice* device = host_.FindDevice(deviceId);
    chosen->SetWindowText(device ? device->GetName() : L"");
    if (show) chosen->ShowWindow(SW_SHOW);
    chosen->SetInUse(true);
    chosen->StartPlay(deviceId);
    return *chosen;
}

void PopPlayerSet::Rename(int deviceId, LPCWSTR title) {
    for (auto& player : players_)
        if (player->DeviceId() == deviceId && deviceId != 0) player->SetWindowText(title);
}

void PopPlayerSet::ReleaseDevice(int deviceId) {
    for (auto& player : players_)
        if (player->DeviceId() == deviceId && deviceId != 0) player->Stop();
}

}  // namespace liveview
