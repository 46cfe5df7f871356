// The resources of Windows programs, libraries and resource files: the walk over a PE, NE or .res
// file's resource table and every group's file. The walk either refuses the file with a reason or
// gives groups; each group's file is made within the budget of the whole file, and is then an ICO
// or CUR directory whose entries lie end to end inside it, as many as the group has images, or an
// ANI's bytes; the file names are distinct and safe; the problems said stay few.
#include <QSet>
#include <cstdint>
#include <cstdlib>

#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/sniff.h"
#include "winres/winres.h"

namespace {

using namespace glimmer;

void check_icon_file(const IconGroup& g, const QByteArray& file) {
    const ByteView v(file);
    quint16 type = 0, count = 0;
    if (!v.u16(ico::header::kType, &type) || !v.u16(ico::header::kCount, &count)) std::abort();
    if (type != (g.kind == IconGroupKind::Icon ? ico::kTypeIcon : ico::kTypeCursor)) std::abort();
    if (count != g.images.size() - size_t(g.missing()) || count == 0) std::abort();
    qint64 expected = ico::entry_at(count);
    for (int i = 0; i < count; ++i) {
        quint32 bytes = 0, offset = 0;
        v.u32(ico::entry_at(i) + ico::entry::kBytes, &bytes);
        v.u32(ico::entry_at(i) + ico::entry::kOffset, &offset);
        if (offset != expected) std::abort();
        expected += bytes;
    }
    if (expected != file.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (sniff_format(bytes) != ImageFormat::Program) return 0;  // other formats have targets of their own
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(bytes);
    if (!r) {
        if (r.problem().describe().isEmpty()) std::abort();
        return 0;
    }
    if (r->problems.size() > 20 || r->groups.size() > size_t(kMaxIconGroups)) std::abort();
    qint64 made = 0;
    for (size_t i = 0; i < r->groups.size(); ++i) {
        const IconGroup& g = r->groups[i];
        if (g.name.is_name && g.name.name.size() > kMaxResourceNameLength) std::abort();
        const qint64 before = made;
        const Result<QByteArray, GroupFileProblem> made_file = icon_group_file(*r, i, &made);
        if (!made_file) {
            if (made != before || made_file.problem().describe().isEmpty()) std::abort();
            continue;
        }
        const QByteArray& file = *made_file;
        if (file.isEmpty()) std::abort();
        if (file.size() != g.file_bytes || made != before + g.file_bytes) std::abort();
        if (g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor) check_icon_file(g, file);
    }
    if (made > 2 * qint64(size) + kGroupFilesAllowance) std::abort();
    const std::vector<QString> names = icon_group_file_names(*r);
    if (names.size() != r->groups.size()) std::abort();
    QSet<QString> seen;
    for (const QString& name : names) {
        if (name.isEmpty() || name.startsWith('.') || name.contains('/') || name.contains('\\')) std::abort();
        if (seen.contains(name.toCaseFolded())) std::abort();
        seen.insert(name.toCaseFolded());
    }
    return 0;
}
