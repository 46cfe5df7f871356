// Resource_installer run by itself: writes the four toolbar pictures under LOCALAPPDATA.
// Prints nothing on success; on failure prints the failure's text on standard error and
// ends with status 1.
#include <QCoreApplication>
#include <cstdio>

#include "Resource_installer/resource_installer.h"
#include "fileio/file_io.h"
#include "fileio/printable_text.h"
#include "resources/platform.h"

int main(int argc, char** argv) {
    glimmer::ignore_file_size_signal();
    QCoreApplication app(argc, argv);
    try {
        glimmer::resource_installer::install();
    } catch (const glimmer::ResourceError& e) {
        std::fprintf(stderr, "%s\n", glimmer::printable_text(e.text()).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
