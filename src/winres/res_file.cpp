// A compiled resource file (.res): the resources one after the other, each a header (sizes,
// type, name, language) and its data, both padded to 4 bytes.
#include "codecs/program_format.h"
#include "winres/resource_walk.h"

namespace glimmer::winres {

namespace {

constexpr qint64 align4(qint64 v) {
    return (v + 3) & ~qint64(3);
}

// A type or name at `*at` within the header `header`: 0xffff and an id, or a UTF-16 string that
// ends in 0. `*at` moves past it.
bool res_id(const ByteView& header, qint64* at, ResourceId* id) {
    quint16 first = 0;
    if (!header.u16(*at, &first)) return false;
    if (first == res::kIdMarker) {
        if (!header.u16(*at + 2, &id->id)) return false;
        *at += 4;
        return true;
    }
    qint64 units = 0;
    for (quint16 c = first; c != 0; ++units)
        if (!header.u16(*at + 2 * (units + 1), &c)) return false;
    id->is_name = true;
    id->name = utf16_name(header, *at, units);
    *at += 2 * (units + 1);
    return true;
}

}  // namespace

Result<void, ProgramProblem> walk_res(const ByteView& file, Walk* walk) {
    walk->kind = ProgramKind::ResourceFile;
    qint64 at = 0;
    while (at < file.size()) {
        quint32 data_size = 0, header_size = 0;
        if (!file.u32(at + res::kDataSize, &data_size) || !file.u32(at + res::kHeaderSize, &header_size)) {
            walk->problem(QStringLiteral("the file ends within the header of a resource"));
            break;
        }
        if (!walk->take_entry()) break;
        const ByteView header = file.sub(at, header_size);
        ResourceId type, name;
        qint64 field = res::kType;
        quint16 language = 0;
        if (header_size < res::kType || header.size() < qint64(header_size) || !res_id(header, &field, &type) ||
            !res_id(header, &field, &name) || !header.u16(align4(field) + res::kLanguageAfterName, &language)) {
            walk->problem(QStringLiteral("the resource at byte %1 has a damaged header").arg(at));
            break;
        }
        const qint64 data_at = at + header_size;
        if (!file.has(data_at, data_size)) {
            walk->problem(QStringLiteral("the resource %1 of type %2 ends past the end of the file")
                              .arg(name.text(), type.text()));
            break;
        }
        if (!type.is_name && wanted_type(type.id))
            walk->resources.push_back({type.id, name, language, file.sub(data_at, data_size), 0});
        at = align4(data_at + qint64(data_size));
    }
    return {};
}

}  // namespace glimmer::winres
