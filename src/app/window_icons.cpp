// Stand-in until the window icon components land.
#include "app/glimmerdraw.h"

void addIcon(QMainWindow*) {}
void Glimmerdraw::_set_window_icon() {}
