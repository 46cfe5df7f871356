#pragma once

#include <QCoreApplication>
#include <QString>

namespace glimmer {

// What went wrong, as a kind and the facts its sentence needs. describe() writes the
// sentence the user reads, in the user's language, the one place each is written; title()
// names the error box of those that show one. Kinds that carry another layer's own description (a reader's or a
// writer's) keep it in `detail` and show it as it is.
struct Problem {
    enum class Kind {
        OpenFailed,              // detail: the reader's description
        SaveFailed,              // detail: the writer's description
        ExportFailed,            // detail: the plan's or the writer's description
        PngNotEncoded,           // the frame would not encode as PNG
        NoPicture,               // the clipboard holds no picture
        PasteFailed,             // detail: why the reader could not read the clipboard's picture
        FrameExists,             // number: the side of a frame the document has already
        NoSuchFrame,             // number: the side of a frame the document lacks
        FrameSideOutOfRange,     // number: a side outside 1 to 1024
        FramePictureMismatch,    // number: the side; the picture given for the frame is not that square
        LastFrame,               // the one frame left cannot be removed
        LastAnimationFrame,      // the one animation frame left cannot be removed
        NoSuchAnimationFrame,    // number: the position (from 1) of an animation frame the document lacks
        TooManyAnimationFrames,  // number: the most animation frames a document holds
        RecentFileMissing,       // detail: the path of a recent file that is no longer there
    };

    Kind kind;
    QString detail;
    int number = 0;

    static Problem of(Kind kind, QString detail = {}) { return {kind, std::move(detail), 0}; }
    static Problem about_side(Kind kind, int side) { return {kind, {}, side}; }

    QString describe() const {
        switch (kind) {
            case Kind::OpenFailed:
            case Kind::SaveFailed:
            case Kind::ExportFailed:
                return detail;
            case Kind::PngNotEncoded:
                return QCoreApplication::translate("glimmer::Problem", "The frame could not be encoded as PNG.");
            case Kind::NoPicture:
                return QCoreApplication::translate("glimmer::Problem", "The clipboard holds no picture.");
            case Kind::PasteFailed: {
                QString why = detail;  // "The file is too large ..." -> "the file is too large ..."
                if (why.size() > 1 && why[0].isUpper() && why[1].isLower()) why[0] = why[0].toLower();
                return QCoreApplication::translate("glimmer::Problem", "The picture on the clipboard is not pasted: %1")
                    .arg(why);
            }
            case Kind::FrameExists:
                return QCoreApplication::translate("glimmer::Problem", "The icon has a %1 × %1 frame already.")
                    .arg(number);
            case Kind::NoSuchFrame:
                return QCoreApplication::translate("glimmer::Problem", "The icon has no %1 × %1 frame.").arg(number);
            case Kind::FramePictureMismatch:
                return QCoreApplication::translate("glimmer::Problem",
                                                   "The picture of a %1 × %1 frame must be %1 pixels square.")
                    .arg(number);
            case Kind::FrameSideOutOfRange:
                return QCoreApplication::translate("glimmer::Problem", "A frame is 1 to 1024 pixels wide, not %1.")
                    .arg(number);
            case Kind::LastFrame:
                return QCoreApplication::translate("glimmer::Problem", "An icon keeps at least one frame.");
            case Kind::LastAnimationFrame:
                return QCoreApplication::translate("glimmer::Problem", "An animation keeps at least one frame.");
            case Kind::NoSuchAnimationFrame:
                return QCoreApplication::translate("glimmer::Problem", "The animation has no frame %1.").arg(number);
            case Kind::TooManyAnimationFrames:
                return QCoreApplication::translate("glimmer::Problem", "An animation holds at most %1 frames.")
                    .arg(number);
            case Kind::RecentFileMissing:
                return QCoreApplication::translate("glimmer::Problem",
                                                   "“%1” is no longer there; it is taken off Open Recent.")
                    .arg(detail);
        }
        return detail;
    }

    // The title of the error box that shows it.
    QString title() const {
        switch (kind) {
            case Kind::OpenFailed:
            case Kind::RecentFileMissing:
                return QCoreApplication::translate("glimmer::Problem", "Open Error");
            case Kind::SaveFailed:
                return QCoreApplication::translate("glimmer::Problem", "Save Error");
            case Kind::ExportFailed:
            case Kind::PngNotEncoded:
                return QCoreApplication::translate("glimmer::Problem", "Export Error");
            default:
                return QStringLiteral("Glimmerdraw");
        }
    }

    bool operator==(const Problem&) const = default;
};

}  // namespace glimmer
