// Recognition of SVG and SVGZ on the way to the renderer, and the sentences for what its checks
// refuse.
#include "svg/svg_input.h"

#include "codecs/sniff.h"
#include "fileio/printable_text.h"
#include "svg/common/svg_protocol.h"

namespace glimmer {
namespace {

namespace checks = svg_checks;

// The percent sign of an entity name already placed in `why` does no harm: this last arg() fills
// the one marker of the outer sentence and does not scan the text it inserts.
QString not_opened(const QString& why) {
    return QStringLiteral("The SVG picture is not opened: %1.").arg(why);
}

QString not_rendered(const QString& why) {
    return QStringLiteral("The picture could not be rendered: %1.").arg(why);
}

// Whole seconds are written without decimals, anything else with one: 5000 gives "5", 1500 gives
// "1.5".
QString seconds(qint64 ms) {
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(double(ms) / 1000.0, 'f', 1);
}

}  // namespace

// Recognition comes before the size test, so a huge file of another kind is reported as no SVG,
// not as too large. In that case `problem` is empty and ok() is true, so callers must look at
// `is_svg` first. A file of exactly MAX_SVG_FILE_BYTES still passes; a larger one comes back with
// empty `text`. SVGZ is measured here as compressed.
SvgInput read_svg_input(const QByteArray& data) {
    if (!starts_like_svg(data)) return {};
    if (data.size() > MAX_SVG_FILE_BYTES) return {true, {}, SvgProblem::of(SvgProblem::Kind::FileTooLarge)};
    return {true, data, std::nullopt};
}

// The meaning of `number` and `detail` depends on `kind`, so each case must match what
// svg_render.cpp stores for it. There is no default case, which lets a compiler that checks enum
// switches point out a kind without a sentence.
QString SvgProblem::describe() const {
    switch (kind) {
        case Kind::FileTooLarge:
            return not_opened(QStringLiteral("the file is larger than %1 MB").arg(MAX_SVG_FILE_BYTES / (1024 * 1024)));
        case Kind::Checked:
            return svg_refusal_message(refusal, line, column, name);
        case Kind::Refused: {
            QString sentence = QStringLiteral("The SVG picture could not be read: %1").arg(detail);
            // The renderer's words may or may not end in a full stop. refused_message has trimmed
            // them with simplified(), so trailing white space cannot hide one that is there.
            if (!sentence.endsWith(QLatin1Char('.'))) sentence += QLatin1Char('.');
            return sentence;
        }
        // Also the outcome when the renderer wrote more than an answer to the request can hold and
        // was killed for it.
        case Kind::AnswerUnreadable:
            return not_rendered(QStringLiteral("the renderer's answer could not be read"));
        case Kind::OutOfMemory:
            return not_rendered(QStringLiteral("out of memory"));
        case Kind::Cancelled:
            return not_rendered(QStringLiteral("it was cancelled"));
        case Kind::TooMuchAsked:
            return not_rendered(QStringLiteral("too many sizes or too much text"));
        case Kind::SideOutOfRange:
            // The first arg() fills %1 with the rejected side and the second fills %2: a side of
            // 2000 reads "2000 is no size between 1 and 1024".
            return not_rendered(
                QStringLiteral("%1 is no size between 1 and %2").arg(number).arg(svg_protocol::kMaxSide));
        case Kind::NotInstalled:
            return not_rendered(QStringLiteral("the renderer “%1” is not installed beside the program").arg(detail));
        case Kind::NotStarted:
            return not_rendered(QStringLiteral("the renderer could not be started (%1)").arg(detail));
        // `number` is the configured limit in milliseconds, not the time measured.
        case Kind::TimedOut:
            return not_rendered(QStringLiteral("the renderer stopped after %1 s").arg(seconds(number)));
        // `number` is printed as it stands because run_problem has already divided the byte limit:
        // 1 << 30 bytes arrive here as 1024.
        case Kind::Crashed:
            return not_rendered(
                QStringLiteral("the renderer crashed or ran out of memory (it may use %1 MB)").arg(number));
        case Kind::Failed:
            return not_rendered(QStringLiteral("the renderer failed (exit status %1)").arg(number));
    }
    return detail;
}

QString svg_refusal_message(checks::Refusal refusal_kind, quint32 line, quint32 column, const QString& name) {
    using checks::Refusal;
    const QString entity = printable_text(name);  // a name from the file
    switch (refusal_kind) {
        // checked_message turns None and values past Last into AnswerUnreadable, so a parsed
        // answer does not lead to the empty string below.
        case Refusal::None:
            break;
        case Refusal::ExternalEntity:
            return not_opened(QStringLiteral("its DTD declares an external entity (“%1”), which would read another file")
                               .arg(entity));
        case Refusal::ParameterEntityUsed:
            return not_opened(QStringLiteral("its DTD uses parameter entities"));
        case Refusal::ParameterEntityDeclared:
            return not_opened(QStringLiteral("its DTD declares parameter entities"));
        case Refusal::EntityOfEntities:
            return not_opened(QStringLiteral("its DTD declares an entity made of other entities (“%1”)").arg(entity));
        case Refusal::EntityInAttributeDefault:
            return not_opened(QStringLiteral("its DTD uses entities in attribute defaults"));
        // Integer division: the limit of 1024 * 1024 bytes reads as 1 MB, and one that is no whole
        // number of megabytes would be rounded down.
        case Refusal::EntityExpansion:
            return not_opened(QStringLiteral("its entities expand to more than %1 MB of text")
                               .arg(checks::kMaxEntityExpansion / (1024 * 1024)));
        case Refusal::XInclude:
            return not_opened(QStringLiteral("it includes other files (XInclude)"));
        case Refusal::XIncludeWithoutFallback:
            return not_opened(QStringLiteral("it includes other files (XInclude without a fallback)"));
        case Refusal::XIncludeOfData:
            return not_opened(QStringLiteral("it includes data (XInclude of a data: URL)"));
        case Refusal::TooManyElements:
            return not_opened(QStringLiteral("it has more than %1 elements").arg(checks::kMaxElements));
        case Refusal::TooManyReferences:
            return not_opened(
                QStringLiteral("its references would draw more than %1 elements").arg(checks::kMaxReferencedElements));
        case Refusal::CompressedTooLarge:
            return not_opened(QStringLiteral("its compressed text expands to more than %1 MB")
                               .arg(checks::kMaxTextBytes / (1024 * 1024)));
        case Refusal::CompressedTruncated:
            return not_opened(QStringLiteral("the compressed data ends too early"));
        case Refusal::CompressedDamaged:
            return not_opened(QStringLiteral("the compressed data is damaged"));
        case Refusal::NotSvg:
            return not_opened(QStringLiteral("its text has no svg root element"));
        case Refusal::ReferencesInText:
            return not_opened(QStringLiteral("the text of one of its elements has more than %1 entity or character "
                                          "references")
                               .arg(checks::kMaxReferencesInText));
        case Refusal::TooManyEntities:
            return not_opened(QStringLiteral("its DTD declares more than %1 entities").arg(checks::kMaxEntities));
        // A complete sentence of its own, without the not_opened frame, and the one case that uses
        // `line` and `column`.
        case Refusal::NotWellFormed:
            return QStringLiteral("The SVG file is damaged or incomplete (line %1, column %2).").arg(line).arg(column);
    }
    return {};
}

}  // namespace glimmer
