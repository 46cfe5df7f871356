// Recognition of SVG and SVGZ on the way to the renderer, and the sentences for what its checks
// refuse.
#include "svg/svg_input.h"

#include "codecs/sniff.h"
#include "fileio/printable_text.h"

namespace glimmer {
namespace {

namespace checks = svg_checks;

QString refusal(const QString& why) {
    return QStringLiteral("The SVG picture is not opened: %1.").arg(why);
}

}  // namespace

SvgInput read_svg_input(const QByteArray& data) {
    if (!starts_like_svg(data)) return {};
    if (data.size() > MAX_SVG_FILE_BYTES)
        return {
            true, {}, refusal(QStringLiteral("the file is larger than %1 MB").arg(MAX_SVG_FILE_BYTES / (1024 * 1024)))};
    return {true, data, {}};
}

QString svg_refusal_message(checks::Refusal refusal_kind, quint32 line, quint32 column, const QString& name) {
    using checks::Refusal;
    const QString entity = printable_text(name);  // a name from the file
    switch (refusal_kind) {
        case Refusal::None:
            break;
        case Refusal::ExternalEntity:
            return refusal(QStringLiteral("its DTD declares an external entity (“%1”), which would read another file")
                               .arg(entity));
        case Refusal::ParameterEntityUsed:
            return refusal(QStringLiteral("its DTD uses parameter entities"));
        case Refusal::ParameterEntityDeclared:
            return refusal(QStringLiteral("its DTD declares parameter entities"));
        case Refusal::EntityOfEntities:
            return refusal(QStringLiteral("its DTD declares an entity made of other entities (“%1”)").arg(entity));
        case Refusal::EntityInAttributeDefault:
            return refusal(QStringLiteral("its DTD uses entities in attribute defaults"));
        case Refusal::EntityExpansion:
            return refusal(QStringLiteral("its entities expand to more than %1 MB of text")
                               .arg(checks::kMaxEntityExpansion / (1024 * 1024)));
        case Refusal::XInclude:
            return refusal(QStringLiteral("it includes other files (XInclude)"));
        case Refusal::XIncludeWithoutFallback:
            return refusal(QStringLiteral("it includes other files (XInclude without a fallback)"));
        case Refusal::XIncludeOfData:
            return refusal(QStringLiteral("it includes data (XInclude of a data: URL)"));
        case Refusal::TooManyElements:
            return refusal(QStringLiteral("it has more than %1 elements").arg(checks::kMaxElements));
        case Refusal::TooManyReferences:
            return refusal(
                QStringLiteral("its references would draw more than %1 elements").arg(checks::kMaxReferencedElements));
        case Refusal::CompressedTooLarge:
            return refusal(QStringLiteral("its compressed text expands to more than %1 MB")
                               .arg(checks::kMaxTextBytes / (1024 * 1024)));
        case Refusal::CompressedTruncated:
            return refusal(QStringLiteral("the compressed data ends too early"));
        case Refusal::CompressedDamaged:
            return refusal(QStringLiteral("the compressed data is damaged"));
        case Refusal::NotSvg:
            return refusal(QStringLiteral("its text has no svg root element"));
        case Refusal::ReferencesInText:
            return refusal(QStringLiteral("the text of one of its elements has more than %1 entity or character "
                                          "references")
                               .arg(checks::kMaxReferencesInText));
        case Refusal::TooManyEntities:
            return refusal(QStringLiteral("its DTD declares more than %1 entities").arg(checks::kMaxEntities));
        case Refusal::NotWellFormed:
            return QStringLiteral("The SVG file is damaged or incomplete (line %1, column %2).").arg(line).arg(column);
    }
    return {};
}

}  // namespace glimmer
