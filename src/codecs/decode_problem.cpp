// The sentences of decoding problems, all in one place.
#include "codecs/decode_problem.h"

#include <QCoreApplication>

namespace glimmer {

namespace {

// Words of a library as a sentence: trimmed, with a full stop.
QString sentence(QString text) {
    // Trimming comes first so that text of blanks alone counts as empty below, and so that a stop
    // followed by a newline is still found at the end.
    text = text.trimmed();
    if (text.isEmpty()) text = QCoreApplication::translate("glimmer::DecodeProblem", "Unknown error");
    // Adds a stop only where none is there: "Bad data" and "Bad data.\n" both become "Bad data.",
    // and the fallback words get theirs here too.
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

// Words of a library inside a sentence of ours: without their full stop.
QString clause(QString text) {
    text = text.trimmed();
    // Takes off one stop, because the words land in brackets inside a sentence with its own:
    // "Invalid code." gives "(Invalid code).".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // Tested after the chop, so a text of just "." also gets the fallback instead of empty
    // brackets.
    return text.isEmpty() ? QCoreApplication::translate("glimmer::DecodeProblem", "unreadable data") : text;
}

}  // namespace

// Picks one whole sentence per kind, so that translators can reorder its parts, and fills in the
// fields that kind uses. Those fields must be set by then: fail() stores only the kind and the
// detail, leaving format, width and height as they were.
QString describe(const DecodeProblem& p, const QString& subject) {
    using Kind = DecodeProblem::Kind;
    // Without a default label, compilers that check enum switches can warn when a new kind has no
    // sentence.
    switch (p.kind) {
        case Kind::None:
            break;
        // A sink that was cancelled also ends up here, as the kind does not tell the two causes
        // apart.
        case Kind::Declined:
        case Kind::NotEnoughMemory:
            return QCoreApplication::translate("glimmer::DecodeProblem", "There is not enough memory to open %1.")
                .arg(subject);
        case Kind::NotThisFormat:
            return QCoreApplication::translate("glimmer::DecodeProblem", "The file is not a %1 image.").arg(p.format);
        case Kind::Unreadable:
            return QCoreApplication::translate("glimmer::DecodeProblem", "The file could not be read.");
        case Kind::EndsEarly:
            return QCoreApplication::translate(
                       "glimmer::DecodeProblem",
                       "The file is truncated: the %1 data ends before the picture is complete.")
                .arg(p.format);
        case Kind::Undecodable:
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file is damaged: the %1 data could not be decoded (%2).")
                .arg(p.format, clause(p.detail));
        case Kind::StreamTooLarge:
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file is too large to open: it claims %1 × %2 pixels.")
                .arg(p.width)
                .arg(p.height);
        case Kind::Truncated:
            // Both sides default to 0, which stands for an unknown size: 64 × 64 is named in the
            // sentence, while 0 × 0 falls through to the one without numbers.
            if (p.width > 0 && p.height > 0)
                return QCoreApplication::translate(
                           "glimmer::DecodeProblem",
                           "The file is truncated: %1 claims %2 × %3 pixels, more than its data holds.")
                    .arg(subject)
                    .arg(p.width)
                    .arg(p.height);
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file is truncated: %1 ends past the end of the file.")
                .arg(subject);
        case Kind::UnsupportedFormat:
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file uses a format that cannot be read: %1 %2.")
                .arg(subject, p.detail);
        case Kind::UnsupportedCompression:
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file uses a compression that cannot be read: %1 %2.")
                .arg(subject, p.detail);
        case Kind::Damaged:
            return QCoreApplication::translate("glimmer::DecodeProblem", "The file is damaged: %1 %2.")
                .arg(subject, p.detail);
        case Kind::TooLarge:
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The file is too large to open: %1 claims %2 × %3 pixels.")
                .arg(subject)
                .arg(p.width)
                .arg(p.height);
        case Kind::TooManyScans:
            return QCoreApplication::translate(
                       "glimmer::DecodeProblem",
                       "The file cannot be opened: its %1 data has more than %2 scans, more than any real "
                       "picture.")
                .arg(p.format, p.detail);
        case Kind::TooMuchWork:
            return QCoreApplication::translate(
                       "glimmer::DecodeProblem",
                       "The file cannot be opened: its %1 data repeats scans far beyond what any real picture needs.")
                .arg(p.format);
        case Kind::ReaderFailed:
            // The reader's own words make up the whole sentence, so the subject is not used.
            return sentence(p.detail);
        case Kind::ReaderTooLarge:
            // The detail is the verb: decode_gif passes "claims" for a size refused from the
            // header and "has" for one found after reading.
            return QCoreApplication::translate("glimmer::DecodeProblem",
                                               "The image is too large to open: it %1 %2 × %3 pixels.")
                .arg(p.detail)
                .arg(p.width)
                .arg(p.height);
    }
    // Reached for None, which yields an empty string.
    return {};
}

}  // namespace glimmer
