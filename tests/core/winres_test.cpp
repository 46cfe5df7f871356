// The icons inside Windows programs, libraries and resource files: every container gives its
// groups as the stand-alone files they stand for, the image each group names is found in its
// language, wrestool agrees, and hostile resource tables are read within their bounds.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "open_save/open_program.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"
#include "support/peers.h"
#include "support/program_builder.h"
#include "support/wrestool.h"
#include "winres/winres.h"

namespace {

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

struct ProgramContainer {
    const char* name;
    ProgramKind kind;
    QByteArray (*make)(const std::vector<Resource>&);
    bool has_languages;
};

const ProgramContainer kProgramContainers[] = {
    {"PE32", ProgramKind::Pe32, [](const std::vector<Resource>& r) { return make_pe(r, false); }, true},
    {"PE32+", ProgramKind::Pe64, [](const std::vector<Resource>& r) { return make_pe(r, true); }, true},
    {"NE", ProgramKind::Ne, [](const std::vector<Resource>& r) { return make_ne(r); }, false},
    {"resource file", ProgramKind::ResourceFile, [](const std::vector<Resource>& r) { return make_res(r); }, true},
};

QByteArray group_file_of(const ProgramResources& resources, size_t index) {
    qint64 made = 0;
    const Result<QByteArray, GroupFileProblem> file = icon_group_file(resources, index, &made);
    return file ? *file : QByteArray();
}

TEST(ProgramResources, EveryContainerGivesItsGroupsAsTheFilesTheyStandFor) {
    const ProgramSample s;
    for (const ProgramContainer& c : kProgramContainers) {
        SCOPED_TRACE(c.name);
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(c.make(s.resources()));
        ASSERT_TRUE(r.ok()) << r.problem().describe().toStdString();
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_TRUE(r->problems.empty());
        ASSERT_EQ(r->groups.size(), 4u);
        const quint16 language = c.has_languages ? 1033 : 0;
        EXPECT_EQ(r->groups[0].kind, IconGroupKind::Icon);
        EXPECT_EQ(r->groups[0].name, (ResourceId{true, 0, QStringLiteral("MAIN")}));
        EXPECT_EQ(r->groups[0].language, language);
        EXPECT_EQ(group_file_of(*r, 0), s.main_ico());
        EXPECT_EQ(r->groups[1].name, (ResourceId{false, 7, {}}));
        EXPECT_EQ(group_file_of(*r, 1), s.seven_ico());
        EXPECT_EQ(r->groups[2].kind, IconGroupKind::Cursor);
        EXPECT_EQ(group_file_of(*r, 2), s.cursor());
        EXPECT_EQ(r->groups[3].kind, IconGroupKind::AnimatedCursor);
        EXPECT_EQ(group_file_of(*r, 3), s.ani);
        // The listing's sizes: 256 for 0, a cursor's from its image.
        ASSERT_EQ(r->groups[2].images.size(), 1u);
        EXPECT_EQ(r->groups[2].images[0].height, 32);
        EXPECT_EQ(r->groups[2].images[0].bits_per_pixel, 1);
    }
}

TEST(ProgramResources, GroupsThatNameAbsentImagesKeepTheImagesThatArePresent) {
    const ProgramSample s;
    // The cursor group states the cursor's own height, as Wine's resource compiler does.
    const std::vector<Resource> resources{
        {kRtIcon, quint16(1), 0, s.icon16},
        {kRtGroupIcon, quint16(1), 0,
         group_data({{32, 32, 8, 999, 9}, {16, 16, 32, quint32(s.icon16.size()), 1}, {0, 0, 32, 10, 8}})},
        {kRtGroupIcon, quint16(2), 0, group_data({{32, 32, 8, 999, 9}})},
        {kRtCursor, quint16(1), 0, cursor_image_data(1, 2, s.arrow)},
        {kRtGroupCursor, quint16(3), 0, group_data({{32, 32, 1, quint32(s.arrow.size() + 4), 1}}, true)},
    };
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(make_pe(resources));
    ASSERT_EQ(r->groups.size(), 3u);
    EXPECT_EQ(r->groups[0].missing(), 2);
    EXPECT_EQ(r->groups[0].images[2].width, 256);
    EXPECT_TRUE(r->groups[0].usable());
    EXPECT_EQ(group_file_of(*r, 0), make_ico({{s.icon16, 16, 16, 32}}));
    EXPECT_FALSE(r->groups[1].usable());
    qint64 made = 0;
    const Result<QByteArray, GroupFileProblem> missing = icon_group_file(*r, 1, &made);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.problem().describe(), QStringLiteral("None of the images of the icon group 2 is in the file."));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(group_file_of(*r, 2), make_ico({{s.arrow, 32, 32, 2, 1}}, 2));
}

TEST(ProgramResources, AGroupTakesItsImagesInItsOwnLanguageElseTheNeutralElseTheLowest) {
    const QByteArray in_1031 = bitmap_entry(patterned(16, 16, 4, false, 1), 32);
    const QByteArray in_1033 = bitmap_entry(patterned(16, 16, 4, false, 2), 32);
    const QByteArray neutral = bitmap_entry(patterned(16, 16, 4, false, 3), 32);
    struct Case {
        const char* name;
        std::vector<std::pair<quint16, QByteArray>> images;  // language, bytes
        quint16 group_language;
        QByteArray chosen;
    } cases[] = {
        {"its own", {{1031, in_1031}, {1033, in_1033}, {0, neutral}}, 1033, in_1033},
        {"the neutral one", {{1031, in_1031}, {0, neutral}}, 1033, neutral},
        {"the lowest", {{1033, in_1033}, {1031, in_1031}}, 2052, in_1031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Resource> resources;
        for (const auto& [language, bytes] : c.images) resources.push_back({kRtIcon, quint16(1), language, bytes});
        resources.push_back({kRtGroupIcon, quint16(1), c.group_language, group_data({{16, 16, 32, 1128, 1}})});
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(make_pe(resources));
        ASSERT_EQ(r->groups.size(), 1u);
        EXPECT_EQ(group_file_of(*r, 0), make_ico({{c.chosen, 16, 16, 32}}));
    }
}

TEST(ProgramResources, AnNeImageEndsWhereItsGroupSaysItsBytesEndWithinItsPadding) {
    const QByteArray icon = bitmap_entry(patterned(16, 16, 4, false, 1), 4);  // 16 + 40 + 128 + 64 bytes
    for (int shift : {0, 4, 9}) {
        SCOPED_TRACE(shift);
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(
            make_ne({{kRtIcon, quint16(1), 0, icon},
                     {kRtGroupIcon, quint16(1), 0, group_data({{16, 16, 4, quint32(icon.size()), 1}})}},
                    shift));
        ASSERT_EQ(r->groups.size(), 1u);
        EXPECT_EQ(group_file_of(*r, 0), make_ico({{icon, 16, 16, 4}}));
    }
}

TEST(ProgramResources, WrestoolExtractsTheSameGroups) {
    if (!has_program(QStringLiteral("wrestool"))) GTEST_SKIP() << "wrestool (icoutils) is not installed";
    const ProgramSample s;
    for (const ProgramContainer& c : kProgramContainers) {
        if (c.kind == ProgramKind::ResourceFile) continue;  // wrestool reads programs only
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("sample.dll"));
        ASSERT_TRUE(write_file(program, c.make(s.resources())));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("w")));
        ASSERT_TRUE(wrestool_extract(program, dir.filePath(QStringLiteral("w"))));
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(read_all(program));
        const QStringList written = QDir(dir.filePath(QStringLiteral("w"))).entryList(QDir::Files);
        EXPECT_EQ(written.size(), 3);
        for (const QString& name : written) {
            SCOPED_TRACE(name.toStdString());
            // sample.dll_TYPE_NAME[_LANGUAGE].ext
            const QStringList parts = name.section(QLatin1Char('.'), 1, 1).split(QLatin1Char('_'));
            ASSERT_GE(parts.size(), 3);
            const std::vector<size_t> found = find_icon_groups(
                *r, (parts[1] == QLatin1String("12") ? QStringLiteral("cursor:") : QStringLiteral("icon:")) + parts[2]);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(group_file_of(*r, found[0]), stand_alone_from_wrestool(read_all(dir.filePath("w/" + name))));
        }
    }
}

// ---- Hostile files --------------------------------------------------------------------------

QByteArray pe_directory(quint16 named, quint16 ids, const std::vector<std::pair<quint32, quint32>>& entries) {
    QByteArray d(16, '\0');
    set_le16(d, 12, named);
    set_le16(d, 14, ids);
    for (const auto& [name, target] : entries) {
        le32(d, name);
        le32(d, target);
    }
    return d;
}

constexpr quint32 kPeDir = 0x80000000u;

// A tree of one icon group whose directories are written by hand: root at 0, the group type's
// names at 0x20, its languages at 0x40, the data entry at 0x60, the group's data at 0x80.
QByteArray hand_made_tree(quint32 type_target, quint32 name_target, quint32 language_target, quint32 data_rva,
                          quint32 data_size) {
    QByteArray t(0x100, '\0');
    t.replace(0x00, 24, pe_directory(0, 1, {{kRtGroupIcon, type_target}}));
    t.replace(0x20, 24, pe_directory(0, 1, {{1, name_target}}));
    t.replace(0x40, 24, pe_directory(0, 1, {{0, language_target}}));
    set_le32(t, 0x60, data_rva);
    set_le32(t, 0x64, data_size);
    const QByteArray group = group_data({});
    t.replace(0x80, group.size(), group);
    return t;
}

struct HostileProgram {
    std::string name;
    QByteArray data;
    QString error;    // the whole error, when the file must be refused
    QString problem;  // a word of a problem, when it must be read with one
    size_t groups = 0;
};

std::vector<HostileProgram> hostile_programs() {
    std::vector<HostileProgram> rows;
    const quint32 good_rva = kSectionRva + 0x80;
    rows.push_back({"a well-formed hand-made tree",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 6)),
                    {},
                    {},
                    1});
    rows.push_back({"a name directory that is the root",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x00, 0x60, good_rva, 6)),
                    {},
                    QStringLiteral("loop"),
                    0});
    rows.push_back({"a type that points to itself",
                    pe_with_section(hand_made_tree(kPeDir | 0x00, kPeDir | 0x40, 0x60, good_rva, 6)),
                    {},
                    QStringLiteral("loop"),
                    0});
    rows.push_back({"a language level with a directory",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, kPeDir | 0x20, good_rva, 6)),
                    {},
                    QStringLiteral("deeper"),
                    0});
    rows.push_back({"data outside the file",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, 0x7fff0000, 6)),
                    {},
                    QStringLiteral("outside the file"),
                    0});
    rows.push_back({"data longer than the section",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 0xfffffff0)),
                    {},
                    QStringLiteral("outside the file"),
                    0});
    rows.push_back({"a data entry past the table",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0xfffff0, good_rva, 6)),
                    {},
                    QStringLiteral("outside the resource table"),
                    0});
    rows.push_back({"a subdirectory past the table",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x7ffffff0, 0x60, good_rva, 6)),
                    {},
                    QStringLiteral("outside the resource table"),
                    0});
    {
        QByteArray t = hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 6);
        set_le32(t, 0x20 + 16, kPeDir | 0xfffff);  // the group's name is a string far away
        rows.push_back(
            {"a name outside the table", pe_with_section(t), {}, QStringLiteral("names an entry outside"), 0});
    }
    {
        QByteArray t = hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 6);
        set_le16(t, 12, 0xffff);  // 131070 types claimed in a table of 256 bytes
        set_le16(t, 14, 0xffff);
        rows.push_back(
            {"directory counts beyond the table", pe_with_section(t), {}, QStringLiteral("past the end"), 1});
    }
    rows.push_back({"a resource table outside every section",
                    pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 6), true, 0x90000000),
                    QStringLiteral("The program is damaged: its resource table lies outside the file."),
                    {},
                    0});
    rows.push_back(
        {"more sections than the file holds",
         pe_with_section(hand_made_tree(kPeDir | 0x20, kPeDir | 0x40, 0x60, good_rva, 6), true, kSectionRva, 0xffff),
         {},
         QStringLiteral("section table ends early"),
         1});
    {
        QByteArray pe = make_pe({});
        set_le16(pe, 64 + 24, 0x30b);
        rows.push_back({"an optional header of no known kind",
                        pe,
                        QStringLiteral("The program is damaged: its optional header is neither PE32 nor PE32+."),
                        {},
                        0});
    }
    rows.push_back({"a PE header cut short",
                    make_pe({}).left(64 + 24),
                    QStringLiteral("The program is damaged: its headers end early."),
                    {},
                    0});
    {
        const ProgramSample s;
        QByteArray ne = make_ne(s.resources(), 4);
        set_le16(ne, 64 + 64, 15);  // alignment 2^15
        rows.push_back({"an NE alignment beyond any file",
                        ne,
                        QStringLiteral("The program is damaged: its resources are aligned to 2^15 bytes."),
                        {},
                        0});
        QByteArray cut = make_ne(s.resources(), 4);
        set_le16(cut, 64 + 64 + 2 + 2, 0xffff);  // the first type claims 65535 resources
        rows.push_back(
            {"an NE type of more resources than the table holds", cut, {}, QStringLiteral("ends within"), 0});
        QByteArray far = make_ne(s.resources(), 4);
        set_le16(far, 64 + 64 + 2 + 8, 0xfff0);  // the first resource lies far past the end
        rows.push_back({"an NE resource past the end", far, {}, QStringLiteral("outside the file"), 4});
        rows.push_back({"an NE table without its end",
                        make_ne(s.resources(), 4).left(64 + 64 + 40),
                        {},
                        QStringLiteral("ends"),
                        0});
        QByteArray res = make_res(s.resources());
        set_le32(res, 32, 0x7ffffff0);  // the first real resource claims 2 GB of data
        rows.push_back({"a resource file whose data runs past its end", res, {}, QStringLiteral("past the end"), 0});
        QByteArray header = make_res(s.resources());
        set_le32(header, 36, 4);  // a header too short for its own fields
        rows.push_back({"a resource file with a damaged header", header, {}, QStringLiteral("damaged header"), 0});
    }
    return rows;
}

TEST(ProgramResources, HostileResourceTablesAreReadWithinTheirBounds) {
    for (const HostileProgram& h : hostile_programs()) {
        SCOPED_TRACE(h.name);
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(h.data);
        if (!h.error.isEmpty()) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.problem().describe(), h.error);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.problem().describe().toStdString();
        EXPECT_EQ(r->groups.size(), h.groups);
        if (h.problem.isEmpty()) {
            EXPECT_TRUE(r->problems.empty()) << r->problems.front().toStdString();
        } else {
            EXPECT_TRUE(std::any_of(r->problems.begin(), r->problems.end(), [&](const QString& p) {
                return p.contains(h.problem);
            })) << (r->problems.empty() ? std::string("no problem") : r->problems.front().toStdString());
        }
    }
}

TEST(ProgramResources, TheWalkStopsAtItsBudgetOfEntriesAndSaysSo) {
    // The root lists 65535 types and each of the five wanted ones 65535 names that all lead to
    // one language directory: 393210 entries in a file of 2.5 MB.
    const quint32 types = 0xffff;
    const quint32 names_at = 16 + 8 * types;
    const quint32 names_size = 16 + 8 * 0xffff;
    const quint16 wanted[] = {kRtCursor, kRtIcon, kRtGroupCursor, kRtGroupIcon, kRtAniCursor};
    const quint32 languages_at = names_at + 5 * names_size;
    QByteArray tree(languages_at + 16 + 8 + 16, '\0');
    set_le16(tree, 14, types);
    for (quint32 i = 0; i < types; ++i) {
        set_le32(tree, 16 + 8 * i, i + 100);
        set_le32(tree, 20 + 8 * i, kPeDir | languages_at);
    }
    for (int t = 0; t < 5; ++t) {
        set_le32(tree, 16 + 8 * t, wanted[t]);
        const quint32 at = names_at + t * names_size;
        set_le32(tree, 16 + 8 * t + 4, kPeDir | at);
        set_le16(tree, at + 14, 0xffff);
        for (quint32 i = 0; i < 0xffff; ++i) {
            set_le32(tree, at + 16 + 8 * i, i);
            set_le32(tree, at + 20 + 8 * i, kPeDir | languages_at);
        }
    }
    set_le16(tree, languages_at + 14, 1);
    set_le32(tree, languages_at + 20, languages_at + 24);
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(pe_with_section(tree));
    ASSERT_TRUE(r.ok());
    ASSERT_FALSE(r->problems.empty());
    EXPECT_LE(r->problems.size(), 20u);
    EXPECT_TRUE(std::any_of(r->problems.begin(), r->problems.end(), [](const QString& p) {
        return p == QStringLiteral("the file lists more than 262144 resources: the rest were not read");
    }));
}

TEST(ProgramResources, GroupsThatNameOneImageOverAndOverStayWithinTheirBudget) {
    // A 1 MB image named by 200 groups of 60 entries each: 12 GB of files from a 1 MB program.
    const QByteArray big(1 << 20, 'x');
    std::vector<GroupImage> entries(60, GroupImage{32, 32, 32, quint32(big.size()), 1});
    std::vector<Resource> resources{{kRtIcon, quint16(1), 0, big}};
    for (quint16 g = 1; g <= 200; ++g) resources.push_back({kRtGroupIcon, g, 0, group_data(entries)});
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(make_pe(resources));
    ASSERT_EQ(r->groups.size(), 200u);
    qint64 made = 0;
    QString error;
    size_t written = 0;
    for (size_t i = 0; i < r->groups.size(); ++i) {
        const Result<QByteArray, GroupFileProblem> file = icon_group_file(*r, i, &made);
        if (file)
            ++written;
        else
            error = file.problem().describe();
    }
    EXPECT_LE(made, 2 * qint64(r->data.size()) + kGroupFilesAllowance);
    EXPECT_EQ(written, 0u);  // a group alone is 60 MB: more than the budget of this file
    EXPECT_TRUE(error.startsWith(QStringLiteral("The groups' files would grow beyond"))) << error.toStdString();
}

TEST(ProgramResources, GroupsSharingOneBigDirectoryStayWithinTheBudgetOfImages) {
    // 16000 groups whose languages lead to one data entry: a directory of 65535 images, named
    // over a billion times in a file of 1.3 MB.
    constexpr quint32 kGroups = 16000;
    const quint32 names_at = 0x20, languages_at = names_at + 16 + 8 * kGroups;
    const quint32 entry_at = languages_at + 24 * kGroups, data_at = entry_at + 16;
    const QByteArray group = group_data(std::vector<GroupImage>(0xffff, GroupImage{16, 16, 32, 100, 1}));
    QByteArray tree(data_at + group.size(), '\0');
    tree.replace(0, 24, pe_directory(0, 1, {{kRtGroupIcon, kPeDir | names_at}}));
    set_le16(tree, names_at + 14, kGroups);
    for (quint32 i = 0; i < kGroups; ++i) {
        set_le32(tree, names_at + 16 + 8 * i, i + 1);
        set_le32(tree, names_at + 20 + 8 * i, kPeDir | (languages_at + 24 * i));
        set_le16(tree, languages_at + 24 * i + 14, 1);
        set_le32(tree, languages_at + 24 * i + 20, entry_at);
    }
    set_le32(tree, entry_at, kSectionRva + data_at);
    set_le32(tree, entry_at + 4, quint32(group.size()));
    tree.replace(data_at, group.size(), group);
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(pe_with_section(tree));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->groups.size(), size_t(kGroups));
    qint64 images = 0;
    for (const IconGroup& g : r->groups) images += qint64(g.images.size());
    EXPECT_EQ(images, kMaxGroupImages);
    EXPECT_TRUE(std::any_of(r->problems.begin(), r->problems.end(), [](const QString& p) {
        return p == QStringLiteral("the groups name more than 65536 images together: the rest are left out");
    }));
}

TEST(ProgramResources, NoMoreGroupsThanTheCapAreKept) {
    std::vector<Resource> resources;
    for (int g = 0; g <= kMaxIconGroups; ++g) resources.push_back({kRtAniCursor, quint16(g), 0, QByteArray("RIFF")});
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(make_res(resources));
    EXPECT_EQ(r->groups.size(), size_t(kMaxIconGroups));
    ASSERT_FALSE(r->problems.empty());
    EXPECT_TRUE(r->problems.back().contains(QStringLiteral("more than 16384 groups")));
}

TEST(ProgramResources, OtherDataIsNoProgram) {
    for (const QByteArray& data : {QByteArray("MZ"), QByteArray("MZ\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20),
                                   png_bytes(patterned(8, 8, 3, false)), QByteArray()}) {
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(data);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.problem().describe(), QStringLiteral("The file is no Windows program, library or resource file."));
    }
    // A program without a resource table holds no groups, and that is no failure.
    const Result<ProgramResources, ProgramProblem> none = read_program_resources(make_pe({}));
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none->groups.empty());
}

TEST(ProgramResources, FileNamesAreTheGroupsNamesMadeSafeAndDistinct) {
    const QByteArray ani("RIFF");
    std::vector<Resource> resources{
        {kRtAniCursor, QStringLiteral("../up"), 0, ani},
        {kRtAniCursor, QStringLiteral("a/b:c"), 0, ani},
        {kRtAniCursor, QStringLiteral("BUSY"), 1031, ani},
        {kRtAniCursor, QStringLiteral("BUSY"), 1033, ani},
        {kRtAniCursor, QStringLiteral("Wait"), 0, ani},
        {kRtAniCursor, QStringLiteral("WAIT"), 0, ani},
        {kRtAniCursor, quint16(3), 0, ani},
        {kRtAniCursor, QStringLiteral("3"), 0, ani},
        {kRtAniCursor, QString(QChar(0x01)) + "x", 0, ani},
    };
    const Result<ProgramResources, ProgramProblem> r = read_program_resources(make_res(resources));
    ASSERT_EQ(r->groups.size(), resources.size());
    const std::vector<QString> names = icon_group_file_names(*r);
    const QStringList expected{"_._up.ani",  "a_b_c.ani", "BUSY-1031.ani", "BUSY-1033.ani", "Wait.ani",
                               "WAIT-2.ani", "3.ani",     "3-2.ani",       "_x.ani"};
    EXPECT_EQ(QStringList(names.begin(), names.end()), expected);
}

// ---- The open -------------------------------------------------------------------------------

TEST(ProgramOpen, AProgramOpensAsItsGroupsToChooseFromWithTheirPictures) {
    const ProgramSample s;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.exe"));
    ASSERT_TRUE(write_file(path, make_pe(s.resources())));
    const OpenResult opened = open_frames(path);
    ASSERT_TRUE(opened.program);
    EXPECT_TRUE(opened.frames.empty());
    EXPECT_EQ(opened.error,
              name_open_error(path, QStringLiteral("The file holds 3 icon and cursor groups: choose one to open.")));
    const std::vector<ProgramGroupChoice>& choices = opened.program->choices;
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].label, QStringLiteral("icon “MAIN”"));
    EXPECT_EQ(choices[0].sizes, QStringLiteral("48 × 48, 32 × 32, 16 × 16"));
    EXPECT_EQ(choices[1].label, QStringLiteral("icon 7"));
    EXPECT_EQ(choices[2].label, QStringLiteral("cursor 4"));
    EXPECT_EQ(choices[3].label, QStringLiteral("animated cursor 3"));
    EXPECT_FALSE(choices[3].openable);
    // The thumbnails are the group's own images of those sides: MAIN's 32 is the 8-bit bitmap.
    const OpenResult main = open_frames_from_data(s.main_ico());
    EXPECT_TRUE(SameRgba(choices[0].thumb32, main.frames.at(32)));
    EXPECT_TRUE(SameRgba(choices[0].thumb48, main.frames.at(48)));
    // The group 7 has only a 32: its 48 is made from it.
    EXPECT_EQ(choices[1].thumb48.size(), QSize(48, 48));

    const OpenResult group = open_program_group(*opened.program, 0, FrameScope::All);
    ASSERT_TRUE(group.ok()) << group.error.toStdString();
    EXPECT_TRUE(group.is_ico);
    ASSERT_EQ(group.frames.size(), main.frames.size());
    for (const auto& [side, frame] : main.frames) EXPECT_TRUE(SameRgba(group.frames.at(side), frame)) << side;
    EXPECT_EQ(group.storage.at(48).frame.bytes, s.icon48);
    const OpenResult cursor = open_program_group(*opened.program, 2, FrameScope::All);
    ASSERT_TRUE(cursor.ok());
    EXPECT_TRUE(cursor.is_cursor);
    EXPECT_EQ(cursor.hotspots.at(32), QPoint(5, 6));
    const OpenResult ani = open_program_group(*opened.program, 3, FrameScope::All);
    EXPECT_EQ(
        ani.error,
        QStringLiteral("The animated cursor 3 is an ANI file: extract it (glimmerdraw-ico --extract) to open it."));
}

}  // namespace
