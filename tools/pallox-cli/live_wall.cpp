#include "live_wall.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "live_client.h"
#include "pool_messages.h"
#include "video_presenter.h"
#include "wingdi.h"

namespace cli {

// A tile's window and client. The window procedure reaches it through GWLP_USERDATA; the event
// callback, on library threads, reads only the fields that never change after creation and
// writes the link failure.
struct LiveWall::Tile {
    const LiveWall::PictureListener* pictureListener;
    const LiveWall::StateListener* stateListener;
    size_t index;
    std::string deviceId;
    bool labelled;  // events name the tile's camera (a wall of several)
    HWND window = 0;
    NET_CLIENT client = nullptr;
    int pictures = 0;
    std::atomic<uint32_t> linkFailure{0};  // stored before the state event that follows it is posted
};

namespace {

constexpr wchar_t kWallClass[] = L"PalloxCliWall";
constexpr wchar_t kTileClass[] = L"PalloxCliTile";
// Posted by the presenters' observer to the tile a picture reached: wParam width, lParam height.
constexpr UINT kPictureMessage = WM_APP + 0x200;
// Posted by the event callback: the tile's client state changed to wParam.
constexpr UINT kStateMessage = WM_APP + 0x201;
constexpr int kGap = 1;  // between tiles, each side

std::atomic<const std::vector<std::unique_ptr<LiveWall::Tile>>*> gTiles{nullptr};

void OnClientEvent(NET_CLIENT, int kind, int value, uint32_t userData) {
    const auto* tiles = gTiles.load();
    if (!tiles || userData >= tiles->size()) return;
    const LiveWall::Tile& tile = *(*tiles)[userData];
    const std::string prefix = tile.labelled ? tile.deviceId + " " : "";
    if (kind == 1) {
        std::printf("%sstate %d %s\n", prefix.c_str(), value, ClientStateName(value));
        if (value == 0) (*tiles)[userData]->linkFailure.store(0);  // a stream came: no failure stands
        PostMessage(tile.window, kStateMessage, static_cast<WPARAM>(value), 0);
    } else if (kind == NET_EVENT_LINK_FAILURE) {
        std::printf("%slink %d %s\n", prefix.c_str(), value, LinkFailureText(static_cast<uint32_t>(value)));
        (*tiles)[userData]->linkFailure.store(static_cast<uint32_t>(value));
    } else {
        std::printf("%sevent %d %d\n", prefix.c_str(), kind, value);
    }
    std::fflush(stdout);
}

// Until its first picture a tile shows its camera and the client's state.
void PaintLabel(HDC dc, HWND window, const LiveWall::Tile& tile) {
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const std::string text = tile.deviceId + "  " + ClientStateName(NET_GetClientState(tile.client));
    const std::wstring wide(text.begin(), text.end());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(200, 200, 200));
    DrawText(dc, wide.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT TileProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tile = reinterpret_cast<LiveWall::Tile*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (!tile) return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            // The library draws the pictures; a repaint shows the last one again.
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (tile->pictures == 0 || !NET_ClientRefreshWnd(tile->client)) PaintLabel(dc, window, *tile);
            EndPaint(window, &paint);
            return 0;
        }
        case kStateMessage:
            if (tile->pictures == 0) InvalidateRect(window, nullptr, FALSE);
            (*tile->stateListener)(tile->index, static_cast<int>(wParam), tile->linkFailure.load());
            return 0;
        case kPictureMessage:
            ++tile->pictures;
            (*tile->pictureListener)(tile->index, tile->pictures, static_cast<int>(wParam),
                                     static_cast<int>(lParam));
            return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

void RegisterClasses() {
    static const bool registered = [] {
        WNDCLASS wall{};
        wall.lpfnWndProc = DefWindowProc;
        wall.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
        wall.lpszClassName = kWallClass;
        WNDCLASS tile{};
        tile.lpfnWndProc = TileProc;  // no background: the picture covers the tile
        tile.lpszClassName = kTileClass;
        return RegisterClass(&wall) && RegisterClass(&tile);
    }();
    (void)registered;
}

}  // namespace

LiveWall::LiveWall(HWND parent, const RECT& area, WallOptions options, PictureListener pictures,
                   StateListener states)
    : options_(std::move(options)), pictureListener_(std::move(pictures)), stateListener_(std::move(states)) {
    RegisterClasses();
    window_ = CreateWindowEx(0, kWallClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, parent, 0, 0, nullptr);
    const bool labelled = options_.deviceIds.size() > 1;
    for (size_t i = 0; i < options_.deviceIds.size(); ++i) {
        tiles_.push_back(
            std::make_unique<Tile>(&pictureListener_, &stateListener_, i, options_.deviceIds[i], labelled));
        Tile& tile = *tiles_.back();
        tile.window =
            CreateWindowEx(0, kTileClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_, 0, 0, nullptr);
        SetWindowLongPtr(tile.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tile));
    }
    Layout();

    px::media::SetPresentObserver([](HWND window, const px::media::YuvPicture& picture) {
        PostMessage(window, kPictureMessage, static_cast<WPARAM>(picture.width),
                    static_cast<LPARAM>(picture.height));
    });
    gTiles.store(&tiles_);
    // The library keeps the first event callback it is given; pallox-cli gave none before.
    NET_Startup(0, 0, OnClientEvent, 0);
    for (auto& tile : tiles_) {
        ClientStartParams params = LiveClientParams(tile->deviceId.c_str(), options_.user.c_str(),
                                                    options_.password.c_str(), options_.streamIndex);
        params.userData = static_cast<uint32_t>(tile->index);
        tile->client = NET_ClientStart(&params);
        if (!tile->client) {
            std::fprintf(stderr, "pallox-cli: the client of %s could not be started\n",
                         tile->deviceId.c_str());
            failed_ = true;
            continue;
        }
        NET_ClientStartView(tile->client);
        NET_ClientSetWnd(tile->client, tile->window);
    }
    if (options_.audio && !tiles_.empty() && tiles_[0]->client) NET_ClientPlayAudio(tiles_[0]->client);
}

LiveWall::~LiveWall() {
    for (auto& tile : tiles_)
        if (tile->client) NET_ClientStop(tile->client);
    gTiles.store(nullptr);
    px::media::SetPresentObserver(nullptr);
    DestroyWindow(window_);
}

void LiveWall::Move(const RECT& area) {
    MoveWindow(window_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    Layout();
}

// A grid as square as the count allows, row by row; a single tile fills the wall.
void LiveWall::Layout() {
    if (tiles_.empty()) return;
    RECT area;
    GetClientRect(window_, &area);
    const int count = static_cast<int>(tiles_.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const int gap = count > 1 ? kGap : 0;
    for (int i = 0; i < count; ++i) {
        const int column = i % columns, row = i / columns;
        const int left = area.right * column / columns + gap,
                  right = area.right * (column + 1) / columns - gap;
        const int top = area.bottom * row / rows + gap, bottom = area.bottom * (row + 1) / rows - gap;
        MoveWindow(tiles_[i]->window, left, top, right - left, bottom - top, TRUE);
    }
}

}  // namespace cli
