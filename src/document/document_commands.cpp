// Frame set operations of the editor.
#include "app/glimmerdraw.h"

std::vector<int> Glimmerdraw::_sizes_for_master(int master) const {
    return glimmer::sizes_for_master(master);
}

void Glimmerdraw::_init_frames(int master) {
    master_size = master;
    frames = glimmer::blank_frames(master);
    active_frame = frames.begin()->first;  // the map iterates largest first
}
