// glimmerdraw-ico and documents of layers.
#include "cli/cli_layered.h"

#include <QFileInfo>

#include "cli/cli.h"
#include "codecs/sniff.h"
#include "document/composite.h"
#include "fileio/file_io.h"
#include "fileio/printable_text.h"
#include "open_save/layered_open.h"

namespace glimmer {

namespace {

void say_about(QTextStream& err, const QString& path, const QString& line) {
    err << "glimmerdraw-ico: ";
    if (!line.contains(QStringLiteral("“%1”").arg(path))) err << printable_text(path) << ": ";
    err << printable_text(line) << '\n';
}

QString appearance_words(AppearanceSet set) {
    QStringList words;
    for (const AppearanceInfo& info : APPEARANCES)
        if (set.contains(info.appearance)) words << QString::fromLatin1(info.key.data(), qsizetype(info.key.size()));
    return words.isEmpty() ? QStringLiteral("none") : words.join(QLatin1Char(','));
}

QString hex(Rgba c) {
    return QString::asprintf("#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
}

}  // namespace

std::optional<Appearance> parse_appearance(const QString& word) {
    const QByteArray key = word.trimmed().toLower().toLatin1();
    return appearance_from_key(std::string_view(key.constData(), size_t(key.size())));
}

bool is_layered_input(const QString& path) {
    InputFile file;
    return file.open(path) && is_layered_data(file.device().peek(256));
}

OpenResult open_in_appearance(const QString& input, Appearance appearance, const std::vector<int>& vector_sizes) {
    LayeredOpen opened = open_layered(input, vector_sizes);
    OpenResult result;
    if (!opened.ok()) {
        result.error = opened.error;
        return result;
    }
    const LayeredDocument& document = opened.document;
    const FlatDocument flat = flatten_document(document, appearance);
    result.frames = flat.frames;
    for (const auto& [size, frame] : flat.frames) result.locked.insert(size);
    result.storage = flat.storage;
    result.hotspots = flat.hotspots;
    result.is_ico = document.entries_from == EntrySource::Ico || document.entries_from == EntrySource::Cur;
    result.is_cursor = document.entries_from == EntrySource::Cur;
    result.is_icns = document.entries_from == EntrySource::Icns;
    result.note = opened.layered_file ? document.note : opened.flat.note;
    if (!opened.layered_file) {
        // A flat file in another appearance: its frames are the open's, its vector kept.
        result.is_vector = opened.flat.is_vector;
        result.vector = opened.flat.vector;
        if (appearance == Appearance::Default) result.locked = opened.flat.locked;
    }
    return result;
}

int convert_to_glimmer(const QString& input, const QString& output, QTextStream& err) {
    LayeredOpen opened = open_layered(input);
    if (!opened.ok()) {
        say_about(err, input, opened.error);
        return kCliFailure;
    }
    LayeredDocument document = std::move(opened.document);
    if (!opened.layered_file) {
        // The frames as Save would write them: every unlocked one made from the largest.
        OpenResult saved = opened.flat;
        saved.frames = regenerate_frames(saved.frames, saved.locked);
        document = layered_from_open(saved);
    }
    if (!document.note.isEmpty()) say_about(err, input, document.note);
    const QString target = output == QLatin1String("-") ? QStringLiteral("/dev/stdout") : output;
    QString error;
    if (!save_layered_document(target, document, &error, StreamTarget::WriteThrough)) {
        say_about(err, output, error);
        return kCliFailure;
    }
    return kCliOk;
}

int list_layered(const QString& path, QTextStream& out, QTextStream& err) {
    LayeredOpen opened = open_layered(path);
    if (!opened.ok()) {
        say_about(err, path, opened.error);
        return kCliFailure;
    }
    const LayeredDocument& document = opened.document;
    const LayerStack& stack = document.layers;
    static const char* const kSources[] = {"-", "ico", "cur", "icns"};
    out << "document\t" << (opened.from_glimmer ? "Glimmerdraw document" : "OpenRaster image") << "\tentries "
        << kSources[int(document.entries_from)] << '\n';
    for (const FrameRecord& record : document.frames) {
        out << "frame\t" << record.size << 'x' << record.size << '\t' << (record.locked ? "locked" : "-") << '\t';
        if (record.storage)
            out << "entries " << 1 + record.storage->variants.size();
        else
            out << '-';
        out << '\t';
        if (record.hotspot)
            out << record.hotspot->x() << ',' << record.hotspot->y();
        else
            out << '-';
        out << '\n';
    }
    int index = 1;
    for (const Layer& layer : stack.layers()) {
        out << "layer\t" << index++ << '\t' << layer_kind_info(layer.kind).key.data() << '\t'
            << layer_role_info(layer.role).key.data() << '\t' << appearance_words(layer.appearances) << '\t'
            << (layer.visible ? "visible" : "hidden") << '\t' << "opacity " << layer.opacity << '\t';
        if (layer.kind == LayerKind::Colour) {
            out << hex(layer.colour);
            for (const AppearanceInfo& info : APPEARANCES)
                if (const auto& own = layer.appearance_colours[size_t(info.appearance)])
                    out << ' ' << info.key.data() << ' ' << hex(*own);
            out << '\t';
        }
        out << printable_text(layer.name) << '\n';
    }
    bool dark = false;
    for (const Layer& layer : stack.layers())
        dark = dark || (layer.visible && (layer.shows_in(Appearance::Default) != layer.shows_in(Appearance::Dark) ||
                                          (layer.kind == LayerKind::Colour &&
                                           layer.colour_in(Appearance::Dark) != layer.colour_in(Appearance::Default))));
    const AppearanceSettings& settings = stack.settings();
    out << "appearance\tdefault\tdrawn\n";
    out << "appearance\tdark\t" << (dark ? "drawn" : "as default") << '\n';
    out << "appearance\tmono\t";
    if (mono_is_derived(stack))
        out << "derived (alpha >= " << settings.mono_threshold << ", " << hex(settings.mono_colour) << ")\n";
    else
        out << "drawn\n";
    return kCliOk;
}

}  // namespace glimmer
