// The demo's video mode: a moving picture in every tile of the wall, presented by a video
// presenter from a display thread of its own, the way the device library shows cameras.
#pragma once

#include <memory>
#include <vector>

#include "winuser.h"

namespace desktop_demo {

class VideoWall {
public:
    // Puts a video window over the picture area of every tile and starts a display thread for
    // each. Stopping (or destroying) ends the threads before returning.
    explicit VideoWall(HWND wall);
    ~VideoWall();
    VideoWall(const VideoWall&) = delete;
    VideoWall& operator=(const VideoWall&) = delete;

    // Blocks until every tile has shown `pictures` pictures.
    void WaitForPictures(int pictures);
    void Stop();

private:
    class Tile;
    std::vector<std::unique_ptr<Tile>> m_tiles;
};

}  // namespace desktop_demo
