// The resource table of an NE file (16-bit programs, libraries and icon libraries): an alignment
// shift, then for each type its resources, each at an offset and of a length counted in units of
// the alignment, up to a type of id 0.
#include "codecs/program_format.h"
#include "winres/resource_walk.h"

namespace glimmer::winres {

namespace {

// The largest alignment shift that leaves an offset inside a file we read (1 << 16 units of
// 1 << 14 bytes: 1 GB).
constexpr quint16 kMaxAlignShift = 14;

// A type or resource id: a number, or a name kept in the table as a length byte and its text.
bool ne_id(const ByteView& table, quint16 raw, ResourceId* id) {
    if (raw & ne::kIsId) {
        id->id = raw & ~ne::kIsId;
        return true;
    }
    quint8 length = 0;
    if (!table.u8(raw, &length) || !table.has(qint64(raw) + 1, length)) return false;
    id->is_name = true;
    const char* text = reinterpret_cast<const char*>(table.data() + raw + 1);
    id->name = QString::fromLatin1(text, std::min<int>(length, kMaxResourceNameLength));
    return true;
}

}  // namespace

Result<void, ProgramProblem> walk_ne(const ByteView& file, qint64 ne_header, Walk* walk) {
    walk->kind = ProgramKind::Ne;
    quint16 table_at = 0, names_at = 0;
    if (!file.u16(ne_header + ne::kResourceTable, &table_at) || !file.u16(ne_header + ne::kResidentNames, &names_at)) {
        return ProgramProblem{ProgramProblem::Kind::HeadersEndEarly};
    }
    // The resident names follow the resource table: a table as long as the space between them,
    // or none when they start at the same place.
    if (table_at == names_at) return {};
    const qint64 start = ne_header + table_at;
    const qint64 end = names_at > table_at ? ne_header + names_at : file.size();
    const ByteView table = file.sub(start, end - start);
    quint16 shift = 0;
    if (!table.u16(ne::table::kAlignShift, &shift)) {
        return ProgramProblem{ProgramProblem::Kind::TableOutside};
    }
    if (shift > kMaxAlignShift) {
        return ProgramProblem{ProgramProblem::Kind::AlignmentTooLarge, shift};
    }
    qint64 at = ne::table::kTypes;
    for (;;) {
        quint16 type_raw = 0, count = 0;
        if (!table.u16(at + ne::type_info::kTypeId, &type_raw)) {
            walk->problem(QStringLiteral("the resource table ends without its last type"));
            break;
        }
        if (type_raw == 0) break;
        if (!table.u16(at + ne::type_info::kCount, &count)) {
            walk->problem(QStringLiteral("the resource table ends early"));
            break;
        }
        if (!walk->take_entry()) break;
        ResourceId type;
        const bool known = ne_id(table, type_raw, &type) && !type.is_name && wanted_type(type.id);
        at += ne::type_info::kSize;
        if (!table.has(at, qint64(count) * ne::name_info::kSize)) {
            walk->problem(QStringLiteral("the resource table ends within the resources of type %1").arg(type.text()));
            break;
        }
        for (quint16 i = 0; i < count; ++i, at += ne::name_info::kSize) {
            if (!walk->take_entry()) return {};
            if (!known) continue;
            quint16 offset = 0, length = 0, id_raw = 0;
            table.u16(at + ne::name_info::kOffset, &offset);
            table.u16(at + ne::name_info::kLength, &length);
            table.u16(at + ne::name_info::kId, &id_raw);
            ResourceId name;
            if (!ne_id(table, id_raw, &name)) {
                walk->problem(QStringLiteral("a resource of type %1 is named outside the resource table").arg(type.id));
                continue;
            }
            const qint64 bytes_at = qint64(offset) << shift;
            const qint64 bytes = qint64(length) << shift;
            if (!file.has(bytes_at, bytes)) {
                walk->problem(
                    QStringLiteral("the resource %1 of type %2 lies outside the file").arg(name.text()).arg(type.id));
                continue;
            }
            walk->resources.push_back({type.id, name, 0, file.sub(bytes_at, bytes), (qint64(1) << shift) - 1});
        }
    }
    return {};
}

}  // namespace glimmer::winres
