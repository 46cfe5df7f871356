// libzip loaded on first use.
#include "layerfile/zip_library.h"

#include <dlfcn.h>

namespace glimmer {

namespace {

struct Loaded {
    ZipLibrary library;
    QString why;
    bool ok = false;
};

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(GLIMMER_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.why = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    // The handle stays open for the rest of the process: archives may be read at any time.
#define GLIMMER_ZIP_RESOLVE(name)                                                                                    \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                 \
    if (!loaded.library.name) {                                                                                      \
        loaded.why =                                                                                                 \
            QStringLiteral("%1 has no function %2").arg(QLatin1String(GLIMMER_LIBZIP_SONAME), QLatin1String(#name)); \
        return loaded;                                                                                               \
    }
    GLIMMER_ZIP_FUNCTIONS(GLIMMER_ZIP_RESOLVE)
#undef GLIMMER_ZIP_RESOLVE
    loaded.ok = true;
    return loaded;
}

}  // namespace

const ZipLibrary* zip_library(QString* why) {
    static const Loaded loaded = load();
    if (!loaded.ok) {
        if (why) *why = loaded.why;
        return nullptr;
    }
    return &loaded.library;
}

const char* zip_library_name() {
    return GLIMMER_LIBZIP_SONAME;
}

}  // namespace glimmer
