// The one place that words the problems of layered files.
#include "layerfile/layer_file_problem.h"

namespace glimmer {

namespace {

QString quoted(const QString& name) {
    return QStringLiteral("“%1”").arg(name);
}

}  // namespace

QString describe(const LayerFileProblem& p) {
    using Kind = LayerFileProblem::Kind;
    const QString file = quoted(p.name);
    switch (p.kind) {
        case Kind::None:
            return {};
        case Kind::NotThisFormat:
            return QStringLiteral("The file is not a %1.").arg(p.format);
        case Kind::Damaged:
            return QStringLiteral("The %1 is damaged: its ZIP archive cannot be read (%2).").arg(p.format, p.detail);
        case Kind::NoZipLibrary:
            return QStringLiteral("The %1 cannot be read: the ZIP library %2 cannot be loaded (%3).")
                .arg(p.format, p.name, p.detail);
        case Kind::TooManyFiles:
            return QStringLiteral("The %1 holds %2 files; at most %3 are read.")
                .arg(p.format)
                .arg(p.number)
                .arg(p.limit);
        case Kind::FileTooLarge:
            return QStringLiteral("The file %1 of the %2 would take %3 bytes; at most %4 are read.")
                .arg(file, p.format)
                .arg(p.number)
                .arg(p.limit);
        case Kind::TooMuchData:
            return QStringLiteral("The files of the %1 would take more than %2 bytes together; no more are read.")
                .arg(p.format)
                .arg(p.limit);
        case Kind::Overpacked:
            return QStringLiteral(
                       "The file %1 of the %2 claims %3 bytes from %4 stored ones, more than any real data "
                       "packs into so few.")
                .arg(file, p.format)
                .arg(p.number)
                .arg(p.limit);
        case Kind::UnreadableFile:
            return p.number < 0 ? QStringLiteral("The file %1 of the %2 is encrypted.").arg(file, p.format)
                                : QStringLiteral(
                                      "The file %1 of the %2 is compressed in a way that is not read "
                                      "(method %3); only stored and deflated files are.")
                                      .arg(file, p.format)
                                      .arg(p.number);
        case Kind::SizeMismatch:
            return QStringLiteral("The %1 is damaged: the file %2 does not hold the %3 bytes its archive states.")
                .arg(p.format, file)
                .arg(p.number);
        case Kind::DuplicateName:
            return p.name.isEmpty() ? QStringLiteral("The %1 holds two files of one name.").arg(p.format)
                                    : QStringLiteral("The %1 holds two files called %2.").arg(p.format, file);
        case Kind::MissingFile:
            return QStringLiteral("The %1 names the file %2, which it does not hold.").arg(p.format, file);
        case Kind::NewerVersion:
            return QStringLiteral("The %1 is of format version %2, newer than this program reads (up to %3).")
                .arg(p.format)
                .arg(p.number)
                .arg(p.limit);
        case Kind::BadDescription:
            return QStringLiteral("The %1 is damaged: %2 is not well formed (%3).").arg(p.format, file, p.detail);
        case Kind::Invalid:
            return QStringLiteral("The %1 is not valid: %2.").arg(p.format, p.detail);
        case Kind::TooManyLayers:
            return QStringLiteral("The %1 has %2 layers; at most %3 are read.")
                .arg(p.format)
                .arg(p.number)
                .arg(p.limit);
        case Kind::BadPicture:
            return QStringLiteral("The picture %1 of the %2 cannot be read: %3").arg(file, p.format, p.detail);
        case Kind::WrongPictureSize:
            return QStringLiteral("The picture %1 of the %2 is %3 × %4 pixels where %5 × %5 belong.")
                .arg(file, p.format)
                .arg(p.width)
                .arg(p.height)
                .arg(p.number);
        case Kind::TooManyPixels:
            return QStringLiteral("The pictures of the %1 hold more than %2 pixels together; no more are read.")
                .arg(p.format)
                .arg(p.limit);
        case Kind::CanvasTooLarge:
            return QStringLiteral("The %1 is %2 × %3 pixels, larger than can be opened.")
                .arg(p.format)
                .arg(p.width)
                .arg(p.height);
    }
    return {};
}

}  // namespace glimmer
