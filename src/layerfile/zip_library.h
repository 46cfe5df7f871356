#pragma once

// libzip, loaded when the first ZIP archive is read or written rather than when the program
// starts: the library brings libcrypto, libbz2 and more, which a program that never opens a
// layered file should not pay for at every start.

#include <zip.h>

#include <QString>

namespace glimmer {

// Every libzip function the archives use, each once.
#define GLIMMER_ZIP_FUNCTIONS(X)                                                                                      \
    X(zip_close)                                                                                                      \
    X(zip_discard) X(zip_error_code_zip) X(zip_error_fini) X(zip_error_init) X(zip_error_strerror) X(zip_fclose)      \
        X(zip_file_add) X(zip_file_set_dostime) X(zip_file_strerror) X(zip_fopen_index) X(zip_fread) X(zip_get_error) \
            X(zip_get_num_entries) X(zip_open_from_source) X(zip_set_file_compression) X(zip_source_buffer)           \
                X(zip_source_buffer_create) X(zip_source_close) X(zip_source_free) X(zip_source_keep)                 \
                    X(zip_source_open) X(zip_source_read) X(zip_source_seek) X(zip_source_tell) X(zip_stat_index)     \
                        X(zip_stat_init)

struct ZipLibrary {
#define GLIMMER_ZIP_POINTER(name) decltype(&::name) name = nullptr;
    GLIMMER_ZIP_FUNCTIONS(GLIMMER_ZIP_POINTER)
#undef GLIMMER_ZIP_POINTER
};

// The library, loaded on the first call (once, whichever thread asks); null when it cannot be
// loaded or lacks a function, with `why` set to the loader's words.
const ZipLibrary* zip_library(QString* why);

// The file the library is loaded from ("libzip.so.4").
const char* zip_library_name();

}  // namespace glimmer
