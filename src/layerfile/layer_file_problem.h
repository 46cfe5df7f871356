#pragma once

// Why a layered file (a Glimmerdraw document or an OpenRaster image) was not read: a kind and
// what goes with it. describe() is the one place that makes the sentence the user reads.

#include <QString>

namespace glimmer {

struct LayerFileProblem {
    enum class Kind {
        None,
        NotThisFormat,     // the data is no `format` file
        Damaged,           // the ZIP archive cannot be read; `detail`: the ZIP library's words
        NoZipLibrary,      // the ZIP library `name` cannot be loaded; `detail`: the loader's words
        TooManyFiles,      // the archive holds `number` files, more than `limit`
        FileTooLarge,      // the file `name` would inflate to `number` bytes, more than `limit`
        TooMuchData,       // the files read would inflate to more than `limit` bytes together
        Overpacked,        // the file `name` claims `number` bytes from `limit` stored bytes
        UnreadableFile,    // the file `name` is encrypted, or compressed by method `number`
        SizeMismatch,      // the file `name` does not inflate to the `number` bytes its archive states
        DuplicateName,     // two files of the archive are called `name`
        MissingFile,       // the description names the file `name`, which the archive lacks
        NewerVersion,      // the description is of format version `number`; we read up to `limit`
        BadDescription,    // the description file `name` is not well formed; `detail` says where
        Invalid,           // the description is well formed but wrong; `detail` says what
        TooManyLayers,     // `number` layers, more than `limit`
        BadPicture,        // the file `name` is no picture we read; `detail`: the decoder's sentence
        WrongPictureSize,  // the picture `name` is `width` × `height` where `number` × `number` belongs
        TooManyPixels,     // the pictures together hold more than `limit` pixels
        CanvasTooLarge,    // an image of `width` × `height`, beyond the limits
    };
    Kind kind = Kind::None;
    QString format;  // "Glimmerdraw document", "OpenRaster image"
    QString name;    // a file inside the archive
    QString detail;
    qint64 number = 0, limit = 0, width = 0, height = 0;

    bool ok() const { return kind == Kind::None; }
    // Sets the kind and what goes with it; false, for `return problem->fail(...)`.
    bool fail(Kind k, const QString& file = {}, qint64 n = 0, qint64 lim = 0) {
        kind = k;
        name = file;
        number = n;
        limit = lim;
        return false;
    }
    bool fail_with(Kind k, const QString& what, const QString& file = {}) {
        kind = k;
        detail = what;
        name = file;
        return false;
    }
};

// The sentence for "Open Error" (the callers name the file around it).
QString describe(const LayerFileProblem& p);

inline const QString kGlimmerDocumentFormat = QStringLiteral("Glimmerdraw document");
inline const QString kOpenRasterFormat = QStringLiteral("OpenRaster image");

}  // namespace glimmer
