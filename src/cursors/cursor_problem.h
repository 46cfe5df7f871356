#pragma once

// Why a cursor was not read or made: what the cursors' readers and writers report, as a kind
// and the facts its sentence needs. describe() is the one place that writes each sentence.

#include <QPoint>
#include <QString>

namespace glimmer {

struct CursorProblem {
    enum class Kind {
        NotXcursor,            // the data does not start like an Xcursor file
        TooManyImages,         // an Xcursor file lists `count` images
        TableRunsPast,         // damaged: its table of `count` images runs past the end
        ImageStartsPast,       // damaged: image `index` starts at byte `count`, past the end
        ImageClaims,           // damaged: image `index` claims `width` × `height`
        ImageRunsPast,         // damaged: image `index` (`width` × `height`) runs past the end
        TooManyPixels,         // an Xcursor file's images hold more than the limit together
        NoImages,              // an Xcursor file lists no image
        LibraryCannotRead,     // damaged: libXcursor cannot read it
        ImageCountOutOfRange,  // an Xcursor file to write with no or too many images
        NotEnoughMemory,       // libXcursor could not allocate an image
        NotAnXcursorImage,     // an image of `width` × `height` with its hotspot at `hotspot`
        LibraryCannotWrite,    // libXcursor did not write the file
        NoSmallImage,          // an Xcursor file without an image of 256 pixels or fewer
        TooManyFrames,         // an Xcursor file whose sizes make `count` frames
        IconEntryUnreadable,   // a CUR or ICO file whose entries cannot be read
        Picture,               // a picture, which has no hotspot
        NotACursor,            // none of the cursor formats
        Unreadable,            // `detail`: the ANI or ICO reader's own description
        FrameUnreadable,       // frame `index` of `count`: `detail`, the frame reader's description
        FrameEmpty,            // frame `index` of `count` holds no image
        NoSmallCursorImage,    // a cursor without an image of 256 pixels or fewer
        TooManyXcursorSteps,   // `index` sizes of `count` steps are too many X11 images
        TooManyOutputPixels,   // the X11 cursors of the set would hold too many pixels
        FrameNotCursor,        // the frame holds no image a cursor can hold
        ThemeNameEmpty,        // a theme without a name
        ThemeNameDots,         // the theme's name `detail` cannot name a folder
        ThemeNameCharacters,   // the theme's name holds a character no folder name may hold
        NotCursorFolder,       // `path` is no folder
        NoRoleCursor,          // `path` holds no cursor named by a role
        ThemeInputTooLarge,    // the cursors of `path` hold more than the theme reads
        CannotWrite,           // `path` cannot be written: the system's error `count`
        FileFailed,            // `detail`: the file layer's own description
        InCursor,              // the cursor `path`: `detail`, its reader's or writer's description
    };
    Kind kind = Kind::NotACursor;
    qint64 index = 0, count = 0;
    int width = 0, height = 0;
    QPoint hotspot;
    QString detail;
    QString path;

    static CursorProblem of(Kind kind) {
        CursorProblem p;
        p.kind = kind;
        return p;
    }
    static CursorProblem counted(Kind kind, qint64 index, qint64 count) {
        CursorProblem p = of(kind);
        p.index = index;
        p.count = count;
        return p;
    }
    static CursorProblem image(Kind kind, qint64 index, int width, int height) {
        CursorProblem p = counted(kind, index, 0);
        p.width = width;
        p.height = height;
        return p;
    }
    static CursorProblem said(Kind kind, QString detail, qint64 index = 0, qint64 count = 0) {
        CursorProblem p = counted(kind, index, count);
        p.detail = std::move(detail);
        return p;
    }
    static CursorProblem at(Kind kind, QString path, int system_error = 0) {
        CursorProblem p = counted(kind, 0, system_error);
        p.path = std::move(path);
        return p;
    }
    static CursorProblem in_cursor(QString path, QString detail) {
        CursorProblem p = said(Kind::InCursor, std::move(detail));
        p.path = std::move(path);
        return p;
    }

    QString describe() const;
};

}  // namespace glimmer
