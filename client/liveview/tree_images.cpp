/*
 * Picks a device item's state image: a playing view outranks every code, connection events map
 * straight from their code, and codes 2 and 4 fall back on the connection state.
 */
#include "tree_images.h"

namespace liveview {

int TreeStateImage(bool playing, int code, ConnectState state) {
    if (playing) return kItemImagePlaying;
    switch (code) {
        case 7: return kItemImageOnline;
        case 8: return kItemImageConnecting;
        case 9: return kItemImageLoginFailed;
        case 2:
        case 4:
            return state == kOnline        ? kItemImageOnline
                   : state == kLoginFailed ? kItemImageLoginFailed
                                           : kItemImageConnecting;
        default: return kItemImageOther;
    }
}

}  // namespace liveview
