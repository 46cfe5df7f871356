// The sentences of the cursors' problems, all in one place.
#include "cursors/cursor_problem.h"

#include <QCoreApplication>
#include <QDir>
#include <cstring>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "cursors/cursor_file.h"
#include "cursors/cursor_theme.h"
#include "cursors/xcursor.h"

namespace glimmer {

namespace {

QString damaged(const QString& what) {
    return QCoreApplication::translate("glimmer::CursorProblem", "The cursor file is damaged: %1.").arg(what);
}

}  // namespace

QString CursorProblem::describe() const {
    switch (kind) {
        case Kind::NotXcursor:
            return QCoreApplication::translate("glimmer::CursorProblem", "The file is not an X11 cursor file.");
        case Kind::TooManyImages:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The cursor file lists %1 images; at most %2 can be read.")
                .arg(count)
                .arg(MAX_XCURSOR_IMAGES);
        case Kind::TableRunsPast:
            return damaged(QCoreApplication::translate("glimmer::CursorProblem",
                                                       "its table of %1 images runs past the end of the file")
                               .arg(count));
        case Kind::ImageStartsPast:
            return damaged(QCoreApplication::translate("glimmer::CursorProblem",
                                                       "image %1 starts at byte %2, past the end of the file")
                               .arg(index)
                               .arg(count));
        case Kind::ImageClaims:
            return damaged(QCoreApplication::translate("glimmer::CursorProblem", "image %1 claims %2 × %3 pixels")
                               .arg(index)
                               .arg(width)
                               .arg(height));
        case Kind::ImageRunsPast:
            return damaged(QCoreApplication::translate("glimmer::CursorProblem",
                                                       "image %1 (%2 × %3) runs past the end of the file")
                               .arg(index)
                               .arg(width)
                               .arg(height));
        case Kind::TooManyPixels:
            return QCoreApplication::translate(
                       "glimmer::CursorProblem",
                       "The cursor file is too large to open: its images hold more than %1 pixels together.")
                .arg(MAX_DECODED_PIXELS);
        case Kind::NoImages:
            return QCoreApplication::translate("glimmer::CursorProblem", "The cursor file contains no images.");
        case Kind::LibraryCannotRead:
            return damaged(QCoreApplication::translate("glimmer::CursorProblem", "libXcursor cannot read it"));
        case Kind::ImageCountOutOfRange:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "An X11 cursor file holds from 1 to %1 images.")
                .arg(MAX_XCURSOR_IMAGES);
        case Kind::NotEnoughMemory:
            return QCoreApplication::translate("glimmer::CursorProblem", "There is not enough memory for the cursor.");
        case Kind::NotAnXcursorImage:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "An image of %1 × %2 with its hotspot at %3,%4 cannot be an X11 cursor.")
                .arg(width)
                .arg(height)
                .arg(hotspot.x())
                .arg(hotspot.y());
        case Kind::LibraryCannotWrite:
            return QCoreApplication::translate("glimmer::CursorProblem", "libXcursor could not make the cursor file.");
        case Kind::NoSmallImage:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The cursor file holds no image of 256 pixels or fewer.");
        case Kind::TooManyFrames:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The cursor file holds %1 frames; at most %2 can be read.")
                .arg(count)
                .arg(MAX_ANI_FRAMES);
        case Kind::IconEntryUnreadable:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The file is damaged: an image cannot be read.");
        case Kind::Picture:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The file is a picture, not a cursor: it has no hotspot.");
        case Kind::NotACursor:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The file is not a cursor (ANI, CUR or X11 cursor).");
        case Kind::Unreadable:
            return detail;
        case Kind::FrameUnreadable:
            return count == 1 ? detail
                              : QCoreApplication::translate("glimmer::CursorProblem", "Frame %1 of %2: %3")
                                    .arg(index)
                                    .arg(count)
                                    .arg(detail);
        case Kind::FrameEmpty:
            return QCoreApplication::translate("glimmer::CursorProblem", "Frame %1 of %2 holds no image.")
                .arg(index)
                .arg(count);
        case Kind::NoSmallCursorImage:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The cursor holds no image of 256 pixels or fewer.");
        case Kind::TooManyXcursorSteps:
            return QCoreApplication::translate(
                       "glimmer::CursorProblem",
                       "An X11 cursor holds at most %1 images: %2 sizes of %3 steps are too many.")
                .arg(MAX_XCURSOR_IMAGES)
                .arg(index)
                .arg(count);
        case Kind::TooManyOutputPixels:
            return QCoreApplication::translate(
                       "glimmer::CursorProblem",
                       "The X11 cursors would hold more than %1 pixels together: every step of an animation "
                       "is an image of its own there.")
                .arg(MAX_XCURSOR_OUTPUT_PIXELS);
        case Kind::FrameNotCursor:
            return QCoreApplication::translate("glimmer::CursorProblem", "The frame holds no image a cursor can hold.");
        case Kind::ThemeNameEmpty:
            return QCoreApplication::translate("glimmer::CursorProblem", "The theme's name is empty.");
        case Kind::ThemeNameDots:
            return QCoreApplication::translate("glimmer::CursorProblem", "The theme's name “%1” cannot name a folder.")
                .arg(detail);
        case Kind::ThemeNameCharacters:
            return QCoreApplication::translate(
                "glimmer::CursorProblem",
                "The theme's name must be a folder name on Linux and on Windows: none of "
                "< > : \" / \\ | ? * and no control characters.");
        case Kind::NotCursorFolder:
            return QCoreApplication::translate("glimmer::CursorProblem", "“%1” is not a folder of cursors.")
                .arg(QDir::toNativeSeparators(path));
        case Kind::NoRoleCursor:
            return QCoreApplication::translate(
                       "glimmer::CursorProblem",
                       "“%1” holds no cursor named by a role (default, pointer, text, wait, ...).")
                .arg(QDir::toNativeSeparators(path));
        case Kind::ThemeInputTooLarge:
            return QCoreApplication::translate("glimmer::CursorProblem",
                                               "The cursors of “%1” hold more than %2 bytes together.")
                .arg(QDir::toNativeSeparators(path))
                .arg(MAX_THEME_INPUT_BYTES);
        case Kind::CannotWrite:
            return QCoreApplication::translate("glimmer::CursorProblem", "Cannot write “%1”: %2.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(int(count))));
        case Kind::FileFailed:
            return detail;
        case Kind::InCursor:
            return QCoreApplication::translate("glimmer::CursorProblem", "“%1”: %2").arg(path, detail);
    }
    return detail;
}

}  // namespace glimmer
