#pragma once

// Builds small Windows programs, libraries and resource files byte by byte for the tests,
// independently of the project's reader: a PE file (32- or 64-bit) with one resource section,
// an NE file with a resource table, a .res file; icon and cursor groups and their images; and
// the pieces of a resource tree for hostile variants.

#include <QByteArray>
#include <QString>
#include <map>
#include <variant>
#include <vector>

#include "support/bytes.h"
#include "support/ico_builder.h"
#include "support/patterns.h"

namespace glimmer::fixtures {

// A resource's type or name: a number or a string.
using ResId = std::variant<quint16, QString>;

struct Resource {
    ResId type;
    ResId name;
    quint16 language = 0;
    QByteArray data;
};

inline bool is_string(const ResId& id) {
    return std::holds_alternative<QString>(id);
}

// Strings sort before numbers, as in the trees that resource compilers write.
inline bool id_less(const ResId& a, const ResId& b) {
    if (is_string(a) != is_string(b)) return is_string(a);
    return is_string(a) ? std::get<QString>(a) < std::get<QString>(b) : std::get<quint16>(a) < std::get<quint16>(b);
}

// A resource section's tree and data for `resources`, its data entries giving addresses from
// `base_rva` (the section's address in memory).
inline QByteArray resource_section(const std::vector<Resource>& resources, quint32 base_rva) {
    struct Less {
        bool operator()(const ResId& a, const ResId& b) const { return id_less(a, b); }
    };
    std::map<ResId, std::map<ResId, std::vector<const Resource*>, Less>, Less> tree;
    for (const Resource& r : resources) tree[r.type][r.name].push_back(&r);
    const auto dir_size = [](size_t n) { return quint32(16 + 8 * n); };
    quint32 at = dir_size(tree.size());
    std::map<const void*, quint32> dir_at, entry_at, data_at;
    std::map<QString, quint32> string_at;
    for (auto& [type, names] : tree) {
        dir_at[&names] = at;
        at += dir_size(names.size());
    }
    for (auto& [type, names] : tree)
        for (auto& [name, list] : names) {
            dir_at[&list] = at;
            at += dir_size(list.size());
        }
    for (auto& [type, names] : tree)
        for (auto& [name, list] : names)
            for (const Resource* r : list) {
                entry_at[r] = at;
                at += 16;
            }
    const auto add_string = [&](const ResId& id) {
        if (!is_string(id) || string_at.count(std::get<QString>(id))) return;
        string_at[std::get<QString>(id)] = at;
        at += quint32(2 + 2 * std::get<QString>(id).size());
    };
    for (auto& [type, names] : tree) {
        add_string(type);
        for (auto& [name, list] : names) add_string(name);
    }
    at = (at + 7) & ~7u;
    for (const Resource& r : resources) {
        data_at[&r] = at;
        at += quint32((r.data.size() + 7) & ~7);
    }
    QByteArray out(at, '\0');
    const auto name_field = [&](const ResId& id) {
        return is_string(id) ? (0x80000000u | string_at[std::get<QString>(id)]) : quint32(std::get<quint16>(id));
    };
    const auto write_dir = [&](quint32 where, const std::vector<std::pair<quint32, quint32>>& entries, int named) {
        set_le16(out, where + 12, quint32(named));
        set_le16(out, where + 14, quint32(entries.size() - size_t(named)));
        for (size_t i = 0; i < entries.size(); ++i) {
            set_le32(out, qsizetype(where + 16 + 8 * i), entries[i].first);
            set_le32(out, qsizetype(where + 20 + 8 * i), entries[i].second);
        }
    };
    std::vector<std::pair<quint32, quint32>> root;
    int named = 0;
    for (auto& [type, names] : tree) {
        root.emplace_back(name_field(type), 0x80000000u | dir_at[&names]);
        named += is_string(type);
    }
    write_dir(0, root, named);
    for (auto& [type, names] : tree) {
        std::vector<std::pair<quint32, quint32>> level;
        int named_names = 0;
        for (auto& [name, list] : names) {
            level.emplace_back(name_field(name), 0x80000000u | dir_at[&list]);
            named_names += is_string(name);
            std::vector<std::pair<quint32, quint32>> languages;
            for (const Resource* r : list) languages.emplace_back(r->language, entry_at[r]);
            write_dir(dir_at[&list], languages, 0);
            for (const Resource* r : list) {
                set_le32(out, entry_at[r], base_rva + data_at[r]);
                set_le32(out, entry_at[r] + 4, quint32(r->data.size()));
                out.replace(data_at[r], r->data.size(), r->data);
            }
        }
        write_dir(dir_at[&names], level, named_names);
    }
    for (const auto& [text, where] : string_at) {
        set_le16(out, where, quint32(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) set_le16(out, where + 2 + 2 * i, text[i].unicode());
    }
    return out;
}

// Where a PE file's one section (the resources) starts in the file and in memory.
inline constexpr quint32 kSectionFileOffset = 0x200;
inline constexpr quint32 kSectionRva = 0x1000;

// A PE file whose one section holds `section` (a resource section for kSectionRva, or any
// bytes a hostile test makes), with the resource table's data directory at `tree_rva`.
inline QByteArray pe_with_section(const QByteArray& section, bool pe32plus = true, quint32 tree_rva = kSectionRva,
                                  quint16 sections = 1) {
    const quint32 raw = quint32((section.size() + 511) & ~511);
    QByteArray out(64, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    set_le32(out, 0x3c, 64);
    out.append("PE\0\0", 4);
    const quint32 optional_size = pe32plus ? 240 : 224;
    le16(out, pe32plus ? 0x8664 : 0x14c);
    le16(out, sections);
    le32(out, 0);
    le32(out, 0);
    le32(out, 0);
    le16(out, optional_size);
    le16(out, 0x2022);
    QByteArray optional(optional_size, '\0');
    set_le16(optional, 0, pe32plus ? 0x20b : 0x10b);
    const qsizetype count_at = pe32plus ? 108 : 92;
    set_le32(optional, count_at, 16);
    set_le32(optional, count_at + 4 + 16, tree_rva);
    set_le32(optional, count_at + 4 + 20, quint32(section.size()));
    out.append(optional);
    QByteArray header(40, '\0');
    header.replace(0, 5, ".rsrc");
    set_le32(header, 8, quint32(section.size()));
    set_le32(header, 12, kSectionRva);
    set_le32(header, 16, raw);
    set_le32(header, 20, kSectionFileOffset);
    out.append(header);
    out.append(QByteArray(kSectionFileOffset - out.size(), '\0'));
    out.append(section);
    out.append(QByteArray(raw - section.size(), '\0'));
    return out;
}

inline QByteArray make_pe(const std::vector<Resource>& resources, bool pe32plus = true) {
    return pe_with_section(resource_section(resources, kSectionRva), pe32plus);
}

// An NE file whose resource table lists `resources` (the language is not stored), each
// padded to 1 << shift bytes.
inline QByteArray make_ne(const std::vector<Resource>& resources, int shift = 4) {
    std::vector<std::pair<ResId, std::vector<const Resource*>>> types;
    for (const Resource& r : resources) {
        auto it = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == r.type; });
        if (it == types.end()) {
            types.push_back({r.type, {}});
            it = types.end() - 1;
        }
        it->second.push_back(&r);
    }
    qsizetype size = 2 + 2;
    for (const auto& t : types) size += 8 + 12 * qsizetype(t.second.size());
    QByteArray strings;
    std::map<QString, quint16> string_at;
    const auto id_field = [&](const ResId& id) -> quint16 {
        if (!is_string(id)) return quint16(0x8000 | std::get<quint16>(id));
        const QString& text = std::get<QString>(id);
        if (!string_at.count(text)) {
            string_at[text] = quint16(size + strings.size());
            strings.append(char(text.size()));
            strings.append(text.toLatin1());
        }
        return string_at[text];
    };
    std::vector<std::pair<quint16, std::vector<std::pair<quint16, const Resource*>>>> ids;
    for (const auto& t : types) {
        std::vector<std::pair<quint16, const Resource*>> names;
        for (const Resource* r : t.second) names.emplace_back(id_field(r->name), r);
        ids.push_back({id_field(t.first), names});
    }
    const qsizetype table_size = size + strings.size() + 1;
    constexpr qsizetype kNe = 64, kNeHeader = 64;
    const qsizetype unit = qsizetype(1) << shift;
    qsizetype data_at = ((kNe + kNeHeader + table_size + unit - 1) / unit) * unit;
    QByteArray table;
    le16(table, quint32(shift));
    QByteArray blobs;
    for (const auto& [type, names] : ids) {
        le16(table, type);
        le16(table, quint32(names.size()));
        le32(table, 0);
        for (const auto& [name, r] : names) {
            const qsizetype units = (r->data.size() + unit - 1) / unit;
            le16(table, quint32(data_at >> shift));
            le16(table, quint32(units));
            le16(table, 0x30);
            le16(table, name);
            le32(table, 0);
            blobs.append(r->data);
            blobs.append(QByteArray(units * unit - r->data.size(), '\0'));
            data_at += units * unit;
        }
    }
    le16(table, 0);
    table.append(strings);
    table.append(char(0));
    QByteArray out(kNe, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    set_le32(out, 0x3c, kNe);
    QByteArray header(kNeHeader, '\0');
    header[0] = 'N';
    header[1] = 'E';
    set_le16(header, 0x24, kNeHeader);
    set_le16(header, 0x26, quint32(kNeHeader + table.size()));
    header[0x36] = 2;  // Windows
    out.append(header);
    out.append(table);
    out.append(QByteArray(((out.size() + unit - 1) / unit) * unit - out.size(), '\0'));
    out.append(blobs);
    return out;
}

// A 32-bit compiled resource file holding `resources`.
inline QByteArray make_res(const std::vector<Resource>& resources) {
    const auto id_bytes = [](const ResId& id) {
        QByteArray b;
        if (is_string(id)) {
            for (QChar c : std::get<QString>(id)) le16(b, c.unicode());
            le16(b, 0);
        } else {
            le16(b, 0xffff);
            le16(b, std::get<quint16>(id));
        }
        return b;
    };
    const auto entry = [&](const ResId& type, const ResId& name, quint16 language, const QByteArray& data) {
        QByteArray names = id_bytes(type) + id_bytes(name);
        while ((8 + names.size()) % 4) names.append(char(0));
        QByteArray e;
        le32(e, quint32(data.size()));
        le32(e, quint32(8 + names.size() + 16));
        e.append(names);
        le32(e, 0);
        le16(e, 0x1030);
        le16(e, language);
        le32(e, 0);
        le32(e, 0);
        e.append(data);
        while (e.size() % 4) e.append(char(0));
        return e;
    };
    QByteArray out = entry(quint16(0), quint16(0), 0, {});
    for (const Resource& r : resources) out.append(entry(r.type, r.name, r.language, r.data));
    return out;
}

// One image of a group: what the group's directory states.
struct GroupImage {
    int width = 0, height = 0;  // as stored (0 for 256; a cursor's height as the file writes it)
    quint16 bits = 32;
    quint32 bytes = 0;  // as the group states it
    quint16 id = 0;
    int colours = 0;
};

// RT_GROUP_ICON (type 1) or RT_GROUP_CURSOR (type 2) data.
inline QByteArray group_data(const std::vector<GroupImage>& images, bool cursor = false) {
    QByteArray out;
    le16(out, 0);
    le16(out, cursor ? 2 : 1);
    le16(out, quint32(images.size()));
    for (const GroupImage& i : images) {
        if (cursor) {
            le16(out, quint32(i.width));
            le16(out, quint32(i.height));
        } else {
            out.append(char(i.width & 0xff));
            out.append(char(i.height & 0xff));
            out.append(char(i.colours));
            out.append(char(0));
        }
        le16(out, 1);
        le16(out, i.bits);
        le32(out, i.bytes);
        le16(out, i.id);
    }
    return out;
}

// RT_CURSOR data: the hotspot, then the image.
inline QByteArray cursor_image_data(int x, int y, const QByteArray& image) {
    QByteArray out;
    le16(out, quint32(x));
    le16(out, quint32(y));
    return out + image;
}

// The types of the resources that hold icons and cursors.
inline constexpr quint16 kRtCursor = 1, kRtIcon = 3, kRtGroupCursor = 12, kRtGroupIcon = 14, kRtAniCursor = 21;

// The icons and cursor of one program, and the files their groups stand for.
struct ProgramSample {
    QByteArray icon16 = bitmap_entry(patterned(16, 16, 200, true, 1), 32);
    QByteArray icon32 = bitmap_entry(patterned(32, 32, 16, false, 2), 8);
    QByteArray icon48 = png_bytes(patterned(48, 48, 300, true, 3));
    QByteArray arrow = bitmap_entry(patterned(32, 32, 2, false, 4), 1);
    QByteArray ani = QByteArray("RIFF\x04\0\0\0ACON", 12);

    // The group "MAIN" names 48, 32 and 16, the group 7 the 32 alone; the cursor group 4 states
    // the bitmap's height (twice the cursor's), as Microsoft's resource compiler writes it.
    std::vector<Resource> resources(quint16 language = 1033) const {
        return {
            {kRtIcon, quint16(1), language, icon16},
            {kRtIcon, quint16(2), language, icon32},
            {kRtIcon, quint16(3), language, icon48},
            {kRtGroupIcon, QStringLiteral("MAIN"), language,
             group_data({{48, 48, 32, quint32(icon48.size()), 3},
                         {32, 32, 8, quint32(icon32.size()), 2},
                         {16, 16, 32, quint32(icon16.size()), 1}})},
            {kRtGroupIcon, quint16(7), language, group_data({{32, 32, 8, quint32(icon32.size()), 2}})},
            {kRtCursor, quint16(1), language, cursor_image_data(5, 6, arrow)},
            {kRtGroupCursor, quint16(4), language, group_data({{32, 64, 1, quint32(arrow.size() + 4), 1}}, true)},
            {kRtAniCursor, quint16(3), language, ani},
        };
    }

    QByteArray main_ico() const { return make_ico({{icon48, 48, 48, 32}, {icon32, 32, 32, 8}, {icon16, 16, 16, 32}}); }
    QByteArray seven_ico() const { return make_ico({{icon32, 32, 32, 8}}); }
    QByteArray cursor() const { return make_ico({{arrow, 32, 32, 6, 5}}, 2); }
};

}  // namespace glimmer::fixtures
