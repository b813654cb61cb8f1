// A wall of live views: one tile per camera, each tile a child window that a live client of the
// library draws into (NET_ClientStart, NET_ClientStartView, NET_ClientSetWnd), laid out in a grid
// over the wall's window. The wall follows the pictures through the presenters' observer and
// tells its owner about each one on the window's thread; it prints the clients' state events.
//
// The library has one event callback per process, so there is one wall at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pallox.h"
#include "winuser.h"

namespace cli {

struct WallOptions {
    std::vector<std::string> deviceIds;
    std::string user;
    std::string password;
    uint32_t streamIndex = 0;  // 0 main, 1 sub
    bool audio = false;        // the first tile's sound on the speakers
};

class LiveWall {
public:
    // Told on the window's thread about every picture that reached a tile: the tile, its picture
    // count so far and the picture's size.
    using PictureListener = std::function<void(size_t tile, int pictures, int width, int height)>;
    // Told on the window's thread about every state event of a tile's client, with why its last
    // connection attempt failed (NET_LINK_*, 0 before any failed).
    using StateListener = std::function<void(size_t tile, int state, uint32_t linkFailure)>;

    // The wall as a child window over `area` of `parent`'s client area; a client per tile is
    // started. Failed() tells whether any could not be started (reported on stderr).
    LiveWall(HWND parent, const RECT& area, WallOptions options, PictureListener pictures,
             StateListener states);
    // Stops the clients, then destroys the windows.
    ~LiveWall();
    LiveWall(const LiveWall&) = delete;
    LiveWall& operator=(const LiveWall&) = delete;

    bool Failed() const { return failed_; }
    HWND Window() const { return window_; }
    size_t Tiles() const { return tiles_.size(); }
    // Moves the wall and lays its tiles out again.
    void Move(const RECT& area);

    struct Tile;

private:
    void Layout();

    const WallOptions options_;
    const PictureListener pictureListener_;
    const StateListener stateListener_;
    HWND window_ = 0;
    std::vector<std::unique_ptr<Tile>> tiles_;
    bool failed_ = false;
};

}  // namespace cli
