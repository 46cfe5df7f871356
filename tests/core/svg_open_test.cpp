// SVG and SVGZ: recognition and the file cap before the renderer; the checks and refusals of
// the renderer process; its answer; every frame rendered at its own side; nothing read from
// disk or the network.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "codecs/byte_view.h"
#include "codecs/sniff.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/bytes.h"
#include "support/image_compare.h"
#include "support/svg_hostile.h"
#include "svg/common/straight_alpha.h"
#include "svg/common/svg_checks.h"
#include "svg/common/svg_protocol.h"
#include "svg/svg_input.h"
#include "svg/svg_render.h"

using namespace glimmer;
using namespace glimmer::testing;
using glimmer::fixtures::le32;

namespace {

QByteArray gzip(const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// What the renderer's checks make of a file's bytes: the "Open Error" sentence, or nothing.
QString checked(const QByteArray& data) {
    std::string inflated;
    std::string_view text;
    const svg_checks::Verdict verdict = svg_checks::prepare({data.constData(), size_t(data.size())}, &inflated, &text);
    if (verdict.ok()) {
        EXPECT_FALSE(text.empty());
        return {};
    }
    return svg_refusal_message(verdict.refusal, verdict.line, verdict.column, QString::fromStdString(verdict.name));
}

// Rows of the checks' tables: each refused with a sentence that contains `message`, or
// accepted when it is nullptr.
struct CheckCase {
    const char* what;
    QByteArray data;
    const char* message;
};

void expect_checks(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = checked(c.data);
        if (c.message) {
            EXPECT_TRUE(error.startsWith("The SVG picture is not opened: ")) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        } else {
            EXPECT_EQ(error, QString());
        }
    }
}

// A red square in the left half of a 2:1 picture.
const QByteArray kWideRed =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 1'><rect width='1' height='1' fill='#ff0000'/></svg>";

QImage render_one(const QByteArray& svg, int side) {
    const SvgInput input = read_svg_input(svg);
    EXPECT_TRUE(input.is_svg);
    EXPECT_TRUE(input.ok()) << input.problem->describe().toStdString();
    const Result<SvgFrames, SvgProblem> out = render_svg(input.text, {side});
    EXPECT_TRUE(out.ok()) << out.problem().describe().toStdString();
    return out && out->count(side) ? out->at(side) : QImage();
}

QColor pixel(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return QColor(p[0], p[1], p[2], p[3]);
}

// Stand-in renderer programs for the failure paths.
class StandIn {
public:
    StandIn() { original_ = svg_renderer_settings(); }
    ~StandIn() { svg_renderer_settings() = original_; }
    void use(const QByteArray& script, int time_limit_ms = 5000) {
        const QString path = dir_.filePath(QStringLiteral("renderer"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        svg_renderer_settings().program = path;
        svg_renderer_settings().time_limit_ms = time_limit_ms;
    }

private:
    QTemporaryDir dir_;
    SvgRendererSettings original_;
};

}  // namespace

// ---- Recognition, caps and refusals ------------------------------------------------------------

TEST(SvgInput, RecognisesSvgByContentAndOnlySvg) {
    struct Case {
        const char* what;
        QByteArray data;
        bool is_svg;
    };
    const Case cases[] = {
        {"plain", kWideRed, true},
        {"BOM, declaration, comment, PI, DOCTYPE with a '>' inside its subset",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a > b -->\n<?pi x?>\n<!DOCTYPE svg [<!ENTITY e 'a>b'>]>\n<svg/>",
         true},
        {"prefixed root", "<s:svg xmlns:s='http://www.w3.org/2000/svg'/>", true},
        {"gzip-wrapped", gzip(kWideRed), true},
        {"another root", "<?xml version='1.0'?><html><svg/></html>", false},
        {"a root that only starts like svg", "<svgx/>", false},
        {"plain text", "This is not a picture <svg/>", false},
        {"UTF-16", QByteArray("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14), false},
        {"gzip of something else", gzip("GIF89a..."), false},
        {"gzip whose text is still in its prolog after 1 MB: the renderer decides",
         gzip("<!--" + QByteArray(1100 * 1024, ' ') + "--><svg/>"), true},
        {"gzip of a comment alone", gzip("<!-- -->"), false},
        {"empty", "", false},
        {"truncated before the root's name ends", "<?xml version='1.0'?><sv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_svg_input(c.data).is_svg, c.is_svg);
        EXPECT_EQ(starts_like_svg(c.data), c.is_svg);
    }
}

// Layers of ids, each drawing the one below ten times: 10^depth elements drawn in the end.
static QByteArray layered(int depth, const QByteArray& element) {
    QByteArray defs = "<rect id='l0' width='1' height='1'/>";
    for (int level = 1; level <= depth; ++level) {
        QByteArray body;
        for (int i = 0; i < 10; ++i) body += QByteArray(element).replace("ID", "l" + QByteArray::number(level - 1));
        defs += "<g id='l" + QByteArray::number(level) + "'>" + body + "</g>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg'><defs>" + defs + "</defs><use href='#l" +
           QByteArray::number(depth) + "'/></svg>";
}

TEST(SvgChecks, RefuseWhatCouldReadFilesOrExpandWithoutBound) {
    const QByteArray svg_open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude'>";
    expect_checks({
        {"external entity", "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>",
         "external entity (“x”)"},
        {"public external entity", "<!DOCTYPE svg [<!ENTITY x PUBLIC 'p' 'http://127.0.0.1/x'>]><svg/>",
         "external entity"},
        {"parameter entity", "<!DOCTYPE svg [<!ENTITY % p SYSTEM 'file:///etc/passwd'> %p;]><svg/>",
         "parameter entities"},
        {"entity made of entities",
         "<!DOCTYPE svg [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;'>]><svg><text>&b;</text></svg>",
         "made of other entities (“b”)"},
        {"entity in an attribute default",
         "<!DOCTYPE svg [<!ENTITY a 'aaaa'><!ATTLIST rect fill CDATA '&a;'>]><svg><rect/></svg>",
         "entities in attribute defaults"},
        {"entities expanding past the cap",
         "<!DOCTYPE svg [<!ENTITY a '" + QByteArray(1000, 'a') + "'>]><svg>" +
             QByteArray("<text>&a;</text>").repeated(1100) + "</svg>",
         "expand to more than 1 MB"},
        {"XInclude without a fallback", svg_open + "<xi:include href='other.svg'/></svg>",
         "XInclude without a fallback"},
        {"XInclude whose fallback is elsewhere",
         svg_open + "<xi:include href='/etc/passwd' parse='text'></xi:include><xi:fallback/></svg>",
         "XInclude without a fallback"},
        {"XInclude of a data: URL",
         svg_open + "<xi:include href=' DATA:text/plain,x'><xi:fallback/></xi:include></svg>", "data: URL"},
        {"XInclude as the default namespace", "<svg><include xmlns='http://www.w3.org/2001/XInclude'/></svg>",
         "XInclude"},
        {"XInclude inside an entity",
         "<!DOCTYPE svg [<!ENTITY i \"<xi:include href='/etc/passwd'/>\">]>" + svg_open + "&i;</svg>", "XInclude"},
        {"SVGZ inflating past 64 MB", gzip("<svg><!--" + QByteArray(65 * 1024 * 1024, ' ') + "--></svg>"),
         "expands to more than 64 MB"},
        {"more elements than the renderer takes", gzip("<svg>" + QByteArray("<g/>").repeated(1'000'001) + "</svg>"),
         "more than 1000000 elements"},
        {"SVGZ cut short", gzip(kWideRed).chopped(4), "ends too early"},
        {"<use> fanning out 10^6 times", layered(6, "<use href='#ID'/>"), "would draw more than 500000 elements"},
        {"paint servers fanning out 10^6 times", layered(6, "<rect fill='url( \"#ID\" )'/>"),
         "would draw more than 500000 elements"},
        // Accepted: what cannot reach another file or blow up.
        {"internal entities, used often",
         "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://x/svg11.dtd' ["
         "<!ENTITY c 'green'>]><svg><rect fill='&c;'/>&#38;&amp;&c;</svg>",
         nullptr},
        {"XInclude with its fallback",
         svg_open +
             "<text><xi:include href='/etc/passwd' parse='text'><xi:fallback>x</xi:fallback></xi:include></text></svg>",
         nullptr},
        {"XInclude namespace declared, never used", svg_open + "<rect/></svg>", nullptr},
        {"<use> fanning out 10^5 times", layered(5, "<use xlink:href='#ID'/>"), nullptr},
        {"one gradient filling many shapes",
         "<svg><linearGradient id='g'><stop/><stop/></linearGradient>" +
             QByteArray("<path fill='url(#g)' stroke='url(#g)'/>").repeated(20000) + "</svg>",
         nullptr},
        {"a cycle of references, left to the renderer",
         "<svg><g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g></svg>", nullptr},
        {"ids nested 200000 deep",
         "<svg>" + QByteArray("<g id='x'>").repeated(200000) + "<use href='#x'/>" +
             QByteArray("</g>").repeated(200000) + "</svg>",
         nullptr},
    });
}

// What the XML parser sees: character references and entities resolved, the markup inside an
// entity read where it is used. Each way of spelling an XInclude of data is refused.
TEST(SvgChecks, ReadNamesAndNamespacesAsTheParserDoes) {
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' ";
    const QByteArray leak = "<text><xi:include href='data:text/plain,LEAK' parse='text'><xi:fallback/></xi:include>";
    expect_checks({
        {"namespace spelled with a character reference",
         svg + "xmlns:xi='http://www.w3.org/2001/X&#73;nclude'>" + leak + "</text></svg>", "data: URL"},
        {"namespace spelled with a hexadecimal reference",
         svg + "xmlns:xi='http://www.w3.org/2001/X&#x49;nclude'>" + leak + "</text></svg>", "data: URL"},
        {"namespace from an entity",
         "<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2001/XInclude'>]>" + svg + "xmlns:xi='&ns;'>" + leak +
             "</text></svg>",
         "data: URL"},
        {"namespace from an entity that spells it with a character reference",
         "<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2001/X&#38;#73;nclude'>]>" + svg + "xmlns:xi='&ns;'>" + leak +
             "</text></svg>",
         "data: URL"},
        {"namespace declared inside an entity's markup",
         "<!DOCTYPE svg [<!ENTITY i \"<g xmlns:xi='http://www.w3.org/2001/XInclude'>" + leak + "</text></g>\">]>" +
             svg + ">&i;</svg>",
         "data: URL"},
        {"markup spelled with character references inside an entity",
         "<!DOCTYPE svg [<!ENTITY i \"&#60;xi:include href='data:,LEAK'/>\">]>" + svg +
             "xmlns:xi='http://www.w3.org/2001/XInclude'>&i;</svg>",
         "XInclude"},
        {"namespace as a default attribute of the DTD",
         "<!DOCTYPE svg [<!ATTLIST text xmlns:xi CDATA 'http://www.w3.org/2001/XInclude'>]>" + svg + ">" + leak +
             "</text></svg>",
         "XInclude"},
        {"default namespace spelled with a character reference",
         svg + "><g xmlns='http://www.w3.org/2001/XIncl&#117;de'/></svg>", "XInclude"},
        {"data: URL spelled with character references",
         svg + "xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='&#100;ata:,x'><xi:fallback/>"
               "</xi:include></svg>",
         "data: URL"},
        {"data: URL with a tab inside its scheme",
         svg + "xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='da&#9;ta:,x'><xi:fallback/>"
               "</xi:include></svg>",
         "data: URL"},
        {"data: URL from an entity",
         "<!DOCTYPE svg [<!ENTITY d 'data:,x'>]>" + svg +
             "xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='&d;'><xi:fallback/></xi:include></svg>",
         "data: URL"},
        {"an entity made of another through a character reference",
         "<!DOCTYPE svg [<!ENTITY a 'aaaa'><!ENTITY b '&#38;a;&#38;a;'>]><svg><text>&b;</text></svg>",
         "made of other entities (“b”)"},
        {"ids spelled with character references still count as references",
         QByteArray(layered(6, "<use href='#ID'/>")).replace("id='l", "id='&#108;"),
         "would draw more than 500000 elements"},
        // Accepted: the namespaces of drawing programs, which often come from entities.
        {"namespaces from entities, as drawing programs write them",
         "<!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'><!ENTITY ns_xlink "
         "'http://www.w3.org/1999/xlink'>]><svg xmlns='&ns_svg;' xmlns:xlink='&ns_xlink;'><rect/></svg>",
         nullptr},
        {"an XInclude with its fallback, its namespace from a character reference",
         svg + "xmlns:xi='http://www.w3.org/2001/X&#73;nclude'><xi:include href='other.svg'><xi:fallback/>"
               "</xi:include></svg>",
         nullptr},
        {"character references in text and attributes", svg + "><text x='&#49;'>&#60;&#x3C;&lt;&amp;</text></svg>",
         nullptr},
    });
}

// The shapes that once took quadratic time or memory, at sizes where that would take minutes
// or gigabytes: each passes (or is refused) in one pass over the text.
TEST(SvgChecks, HostileShapesAreCheckedInOnePass) {
    struct Case {
        const char* what;
        QByteArray data;
        const char* message;  // a part of the refusal; nullptr: accepted
    };
    const Case cases[] = {
        {"'&' in text", svg_amps_in_text(8 << 20), "The SVG file is damaged or incomplete (line 1, column 65)."},
        {"'&' in text, SVGZ of 60 MB", gzip(svg_amps_in_text(60 << 20)),
         "The SVG file is damaged or incomplete (line 1, column 65)."},
        {"'&' in an attribute, on the third line", "\n\n" + svg_amps_in_attribute(8 << 20),
         "The SVG file is damaged or incomplete (line 3, column 71)."},
        {"'&amp;' in an attribute", svg_escaped_amps_in_attribute(8 << 20), nullptr},
        {"url(#url(#…", svg_nested_urls(8 << 20), nullptr},
        {"entities beside XInclude prefixes", svg_entities_beside_xinclude_prefixes(8 << 20),
         "The SVG picture is not opened: its DTD declares more than 10000 entities."},
        {"9,000 entities beside XInclude prefixes", svg_entities_beside_xinclude_prefixes(9000 * 110), nullptr},
        {"5,000 entities used in one text", svg_entities_beside_xinclude_prefixes(5000 * 110, true),
         "The SVG picture is not opened: the text of one of its elements has more than 1000 entity or character "
         "references."},
        {"namespaces spelled with references", svg_encoded_xinclude_namespaces(8 << 20), nullptr},
        {"an entity's markup used again and again", svg_entity_markup_uses(8 << 20),
         "The SVG picture is not opened: its entities expand to more than 1 MB of text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checked(c.data), c.message ? QString::fromUtf8(c.message) : QString());
    }
}

TEST(SvgInput, TheFileCapIsKeptBeforeTheRenderer) {
    const SvgInput big = read_svg_input("<svg>" + QByteArray(16 * 1024 * 1024, ' ') + "</svg>");
    EXPECT_TRUE(big.is_svg);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.problem->describe(), "The SVG picture is not opened: the file is larger than 16 MB.");
    EXPECT_TRUE(big.text.isEmpty());
    // Within the cap, the file goes to the renderer as it is: SVGZ stays compressed.
    const SvgInput svgz = read_svg_input(gzip(kWideRed));
    EXPECT_TRUE(svgz.ok());
    EXPECT_EQ(svgz.text, gzip(kWideRed));
}

// ---- The renderer's pixels and its answer ------------------------------------------------------

TEST(SvgRender, StraightAlphaIsExactAndClearsTransparentPixels) {
    struct Case {
        std::uint32_t argb;  // premultiplied, as cairo stores it
        std::uint8_t rgba[4];
    };
    const Case cases[] = {
        {0xff'c8'64'00, {200, 100, 0, 255}},  // opaque: unchanged
        {0x80'40'80'00, {128, 255, 0, 128}},  // 64 × 255 ÷ 128 = 127.5 → 128
        {0x03'01'02'03, {85, 170, 255, 3}},  {0x01'01'00'01, {255, 0, 255, 1}},
        {0x00'12'34'56, {0, 0, 0, 0}},     // alpha 0 keeps no colour
        {0x10'ff'00'00, {255, 0, 0, 16}},  // a channel above alpha (not premultiplied) is clamped
    };
    for (const Case& c : cases) {
        std::uint8_t out[4];
        premultiplied_argb32_to_rgba(&c.argb, 1, out);
        EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(c.rgba, c.rgba + 4)) << std::hex << c.argb;
    }
}

TEST(SvgRender, AnswerIsReadOnlyWhenEveryByteIsAccountedFor) {
    namespace proto = svg_protocol;
    auto frames_answer = [](std::vector<std::pair<quint32, qsizetype>> frames, quint32 count) {
        QByteArray a(proto::kAnswerMagic, 8);
        le32(a, proto::kStatusFrames);
        le32(a, count);
        for (auto [side, bytes] : frames) {
            le32(a, side);
            a += QByteArray(bytes, '\x7f');
        }
        return a;
    };
    auto refused_answer = [](const QByteArray& text, quint32 length) {
        QByteArray a(proto::kAnswerMagic, 8);
        le32(a, proto::kStatusRefused);
        le32(a, length);
        return a + text;
    };
    auto checked_answer = [](quint32 refusal, quint32 line, quint32 column, const QByteArray& name) {
        QByteArray a(proto::kAnswerMagic, 8);
        for (quint32 v : {proto::kStatusChecked, refusal, line, column, quint32(name.size())}) le32(a, v);
        return a + name;
    };
    const std::vector<int> sides = {2, 1};
    struct Case {
        const char* what;
        QByteArray answer;
        const char* error;  // nullptr: frames
    };
    const Case cases[] = {
        {"two frames", frames_answer({{2, 16}, {1, 4}}, 2), nullptr},
        {"empty", "", "answer could not be read"},
        {"wrong magic", "GDSVGAN2" + frames_answer({{2, 16}, {1, 4}}, 2).mid(8), "answer could not be read"},
        {"one frame short", frames_answer({{2, 16}}, 1), "answer could not be read"},
        {"count says two, one given", frames_answer({{2, 16}}, 2), "answer could not be read"},
        {"sides swapped", frames_answer({{1, 4}, {2, 16}}, 2), "answer could not be read"},
        {"pixels cut short", frames_answer({{2, 16}, {1, 3}}, 2), "answer could not be read"},
        {"a byte too many", frames_answer({{2, 16}, {1, 5}}, 2), "answer could not be read"},
        {"huge side claimed", frames_answer({{0xffffffffu, 16}, {1, 4}}, 2), "answer could not be read"},
        {"refusal", refused_answer("XML parse error", 15), "The SVG picture could not be read: XML parse error."},
        {"refusal longer than it says", refused_answer("abc", 2), "answer could not be read"},
        {"refusal claiming 4 GB", refused_answer("abc", 0xfffffff0u), "answer could not be read"},
        {"checked: external entity", checked_answer(1, 0, 0, "x\x1b]0;"),
         "The SVG picture is not opened: its DTD declares an external entity (“x]0;”), which would read another file."},
        {"checked: damaged", checked_answer(16, 2, 6, ""), "The SVG file is damaged or incomplete (line 2, column 6)."},
        {"checked: no refusal", checked_answer(0, 0, 0, ""), "answer could not be read"},
        {"checked: unknown refusal", checked_answer(quint32(svg_checks::Refusal::Last) + 1, 0, 0, ""),
         "answer could not be read"},
        {"checked: name past its cap", checked_answer(1, 0, 0, QByteArray(257, 'x')), "answer could not be read"},
        {"checked: a byte too many", checked_answer(1, 0, 0, "x") + "y", "answer could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<SvgFrames, SvgProblem> parsed = parse_svg_answer(c.answer, sides);
        ASSERT_EQ(parsed.ok(), c.error == nullptr);
        if (c.error) {
            const QString error = parsed.problem().describe();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        } else {
            const SvgFrames& frames = *parsed;
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(frames.at(2).size(), QSize(2, 2));
            EXPECT_EQ(pixel(frames.at(1), 0, 0), QColor(0x7f, 0x7f, 0x7f, 0x7f));
        }
    }
}

TEST(SvgRender, FitsThePictureCentredInEachSquareOnTransparency) {
    for (int side : {16, 32, 7}) {
        SCOPED_TRACE(side);
        const QImage frame = render_one(kWideRed, side);
        ASSERT_EQ(frame.size(), QSize(side, side));
        ASSERT_EQ(frame.format(), QImage::Format_RGBA8888);
        // A 2:1 picture: full width, half height, the margins above and below rounded down.
        const int top = (side - side / 2) / 2;
        const int half = side / 2;
        EXPECT_EQ(pixel(frame, 0, 0), QColor(0, 0, 0, 0));
        EXPECT_EQ(pixel(frame, side - 1, side - 1), QColor(0, 0, 0, 0));
        if (side % 2 == 0) {
            EXPECT_EQ(pixel(frame, 0, top), QColor(255, 0, 0, 255));
            EXPECT_EQ(pixel(frame, half - 1, top + half - 1), QColor(255, 0, 0, 255));
            EXPECT_EQ(pixel(frame, half, top), QColor(0, 0, 0, 0));  // the right half is empty
            EXPECT_EQ(pixel(frame, 0, top - 1), QColor(0, 0, 0, 0));
            EXPECT_EQ(pixel(frame, 0, top + half), QColor(0, 0, 0, 0));
        }
    }
}

TEST(SvgRender, PicturesWithoutViewBoxFitByTheirSizeOrWhatTheyDraw) {
    struct Case {
        const char* what;
        QByteArray svg;
    };
    const Case cases[] = {
        {"width and height only",
         "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'><rect width='2' height='2' "
         "fill='#00ff00'/></svg>"},
        {"no size at all",
         "<svg xmlns='http://www.w3.org/2000/svg'><rect x='10' y='10' width='2' height='2' fill='#00ff00'/>"
         "<rect x='12' y='10' width='2' height='2' fill-opacity='0'/></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage frame = render_one(c.svg, 16);
        ASSERT_EQ(frame.size(), QSize(16, 16));
        EXPECT_EQ(pixel(frame, 0, 4), QColor(0, 255, 0, 255));
        EXPECT_EQ(pixel(frame, 7, 11), QColor(0, 255, 0, 255));
        EXPECT_EQ(pixel(frame, 8, 4), QColor(0, 0, 0, 0));
        EXPECT_EQ(pixel(frame, 0, 3), QColor(0, 0, 0, 0));
    }
}

TEST(SvgRender, HalfTransparentColoursComeOutStraight) {
    const QImage frame = render_one(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'><rect width='1' height='1' fill='#3366cc' "
        "fill-opacity='0.4'/></svg>",
        4);
    // Straight again, up to what 8-bit premultiplied storage keeps of a colour at alpha 102.
    const QColor c = pixel(frame, 2, 2);
    EXPECT_NEAR(c.alpha(), 102, 1);
    EXPECT_NEAR(c.red(), 0x33, 2);
    EXPECT_NEAR(c.green(), 0x66, 2);
    EXPECT_NEAR(c.blue(), 0xcc, 2);
}

// ---- The renderer process: its limits and failures -------------------------------------------

TEST(SvgRenderer, EveryWayItCanFailBecomesAMessage) {
    const QByteArray text = read_svg_input(kWideRed).text;
    struct Case {
        const char* what;
        QByteArray script;  // empty: no program at the path
        int limit_ms;
        const char* message;
    };
    const Case cases[] = {
        {"runs too long", "exec sleep 30", 300, "The picture could not be rendered: the renderer stopped after 0.3 s."},
        {"crashes", "cat >/dev/null; kill -SEGV $$", 5000, "The picture could not be rendered: the renderer crashed"},
        {"fails", "cat >/dev/null; exit 7", 5000, "the renderer failed (exit status 7)"},
        {"answers garbage", "cat >/dev/null; echo garbage", 5000, "the renderer's answer could not be read"},
        {"answers without end", "cat >/dev/null; exec cat /dev/zero", 5000, "the renderer's answer could not be read"},
        {"ignores its input", "echo; exit 0", 5000, "answer could not be read"},
        // The address-space limit holds in the renderer: 1.5 GB cannot be had.
        {"needs more than 1 GB", "cat >/dev/null; exec /usr/bin/python3 -c 'bytearray(1536 << 20)'", 5000,
         "the renderer failed (exit status 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn stand_in;
        stand_in.use(c.script, c.limit_ms);
        const Result<SvgFrames, SvgProblem> out = render_svg(text, {16, 32});
        ASSERT_FALSE(out.ok());
        const QString error = out.problem().describe();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
    StandIn missing;
    svg_renderer_settings().program = QStringLiteral("/nonexistent/glimmerdraw-svg-render");
    const Result<SvgFrames, SvgProblem> not_there = render_svg(text, {16});
    ASSERT_FALSE(not_there.ok());
    EXPECT_TRUE(not_there.problem().describe().contains("is not installed beside the program"));
}

// Rendering waits on a thread of the editor's opener; a cancel from another thread kills the
// renderer there and then, long before its time limit.
TEST(SvgRenderer, ACancelFromAnotherThreadKillsTheRenderer) {
    const QByteArray text = read_svg_input(kWideRed).text;
    QTemporaryDir dir;
    const QString started = dir.filePath("started");
    StandIn stand_in;
    stand_in.use("touch '" + QFile::encodeName(started) + "'; exec sleep 60", 20000);
    std::stop_source stop;
    std::optional<Result<SvgFrames, SvgProblem>> out;
    const std::unique_ptr<QThread> thread(QThread::create([&] { out = render_svg(text, {16}, stop.get_token()); }));
    thread->start();
    const bool ran = QTest::qWaitFor([&] { return QFile::exists(started); }, 30000);
    stop.request_stop();
    thread->wait();
    EXPECT_TRUE(ran);
    ASSERT_TRUE(out && !out->ok());
    EXPECT_EQ(out->problem().describe(), "The picture could not be rendered: it was cancelled.");
}

TEST(SvgRenderer, ReadsNoFileAndOpensNoConnection) {
    QTemporaryDir dir;
    // A real picture on disk, named by file:// URL and by absolute path.
    QImage red(8, 8, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    const QString png = dir.filePath("red.png");
    ASSERT_TRUE(red.save(png));
    // A listener of our own on the loopback interface.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(ntohs(addr.sin_port));

    const QByteArray svg =
        "<?xml-stylesheet type='text/css' href='" + url +
        "/a.css'?>\n"
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 8 8'>"
        "<style>@import url(" +
        url +
        "/b.css);</style>"
        "<image href='file://" +
        png.toUtf8() +
        "' width='8' height='8'/>"
        "<image xlink:href='" +
        png.toUtf8() +
        "' width='8' height='8'/>"
        "<image href='" +
        url +
        "/c.png' width='8' height='8'/>"
        "<rect width='8' height='8' fill='url(" +
        url +
        "/d.svg#p)'/>"
        "<use href='" +
        url + "/e.svg#x'/></svg>";
    const QImage frame = render_one(svg, 16);
    ASSERT_EQ(frame.size(), QSize(16, 16));
    QImage blank(16, 16, QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    EXPECT_TRUE(SameRgba(frame, blank));  // nothing of the picture on disk, nothing fetched
    // No connection came, not even one that was closed again.
    fcntl(listener, F_SETFL, O_NONBLOCK);
    EXPECT_LT(accept(listener, nullptr, nullptr), 0);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    close(listener);
}

// ---- Open: every frame rendered at its own side ----------------------------------------------------

TEST(SvgOpen, EveryFrameIsRenderedAtItsOwnSideAndTaken) {
    // Thin lines on a 3-unit grid: every size draws them differently, so a frame resampled
    // from a larger one differs from the frame rendered at its own side.
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 3 3'><path d='M0 0.5H3M0 2.5H3M1.5 0V3' "
        "stroke='#102030' stroke-width='0.2' fill='none'/></svg>";
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.png");  // the name plays no part
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gzip(svg));
    f.close();

    const OpenResult result = open_frames(path);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.is_vector);
    EXPECT_FALSE(result.is_ico);
    EXPECT_EQ(result.locked, std::set<int>(ALL_SIZES.begin(), ALL_SIZES.end()));
    ASSERT_EQ(result.frames.size(), ALL_SIZES.size());
    const Result<SvgFrames, SvgProblem> direct = render_svg(svg, {256, 128, 64, 32, 16});
    ASSERT_TRUE(direct.ok()) << direct.problem().describe().toStdString();
    for (int s : ALL_SIZES) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(SameRgba(result.frames.at(s), direct->at(s)));
    }
    EXPECT_FALSE(SameRgba(result.frames.at(16), resize_lanczos(result.frames.at(256), 16, 16)));

    // Other sizes on request (the converter's --sizes), and the raster decoder never takes SVG.
    const OpenResult some = open_frames(path, FrameScope::ForSave, {48, 20});
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(some.locked, (std::set<int>{48, 20}));
    EXPECT_EQ(some.frames.at(20).size(), QSize(20, 20));
    EXPECT_FALSE(decode_image_data(svg).error.isEmpty());
}

TEST(SvgOpen, RefusalsAndRendererErrorsLeaveNoFrames) {
    for (const QByteArray& data : {QByteArray("<!DOCTYPE svg [<!ENTITY x SYSTEM '/etc/passwd'>]><svg>&x;</svg>"),
                                   QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect width='1' height='1'")}) {
        const OpenResult result = open_frames_from_data(data);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.frames.empty());
        EXPECT_TRUE(result.locked.empty());
    }
    EXPECT_EQ(open_frames_from_data("<svg xmlns='http://www.w3.org/2000/svg'><rect width='1' height='1'").error,
              "The SVG file is damaged or incomplete (line 1, column 67).");
}

// Hostile files through glimmerdraw-ico as a whole process: each is refused, or opened, with
// our own sentence; nothing of the renderer's library reaches standard error.
TEST(SvgOpen, HostileFilesThroughTheConverter) {
    const QByteArray xi_open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude'>";
    const QByteArray leak = "<text><xi:include href='data:text/plain,LEAK' parse='text'/></text></svg>";
    struct Case {
        const char* what;
        QByteArray data;
        const char* message;  // the end of standard error; nullptr: converted
    };
    const Case cases[] = {
        {"namespace spelled with a character reference",
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/X&#73;nclude'>" + leak,
         "The SVG picture is not opened: it includes data (XInclude of a data: URL).\n"},
        {"namespace declared inside an entity",
         "<!DOCTYPE svg [<!ENTITY i \"<g xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include "
         "href='data:,LEAK' parse='text'/></g>\">]><svg xmlns='http://www.w3.org/2000/svg'>&i;</svg>",
         "The SVG picture is not opened: it includes data (XInclude of a data: URL).\n"},
        {"SVGZ of 60 MB of '&'", gzip(svg_amps_in_text(60 << 20)),
         "The SVG file is damaged or incomplete (line 1, column 65).\n"},
        {"20,000 entities beside 20,000 XInclude prefixes", svg_entities_beside_xinclude_prefixes(20000 * 110, true),
         "The SVG picture is not opened: its DTD declares more than 10000 entities.\n"},
        {"5,000 entities used in one text", svg_entities_beside_xinclude_prefixes(5000 * 110, true),
         "The SVG picture is not opened: the text of one of its elements has more than 1000 entity or character "
         "references.\n"},
        {"damaged on its second line", "<svg xmlns='http://www.w3.org/2000/svg'>\n<rect",
         "The SVG file is damaged or incomplete (line 2, column 6).\n"},
        {"SVGZ inflating past 64 MB", gzip("<svg><!--" + QByteArray(65 << 20, ' ') + "--></svg>"),
         "The SVG picture is not opened: its compressed text expands to more than 64 MB.\n"},
        {"url(#url(#… of 320 kB", svg_nested_urls(320 << 10), nullptr},
        {"entities beside XInclude prefixes, each in a text of its own",
         svg_entities_beside_xinclude_prefixes(64 << 10), nullptr},
        {"XInclude with its fallback",
         xi_open + "<rect width='1' height='1'/><xi:include href='x.svg'><xi:fallback/></xi:include></svg>", nullptr},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath("out.ico");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out);
        const QString in = dir.filePath("in.svg");
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.data);
        f.close();
        QProcess converter;
        converter.start(GLIMMER_BINARY_DIR "/glimmerdraw-ico", {in, "-o", out});
        ASSERT_TRUE(converter.waitForFinished(60000));
        const QByteArray err = converter.readAllStandardError();
        if (c.message) {
            EXPECT_EQ(converter.exitCode(), 1);
            const QString said = name_open_error(in, QString::fromUtf8(c.message).trimmed());
            EXPECT_TRUE(err.endsWith(said.toUtf8() + "\n")) << err.toStdString();
            EXPECT_FALSE(QFile::exists(out));
        } else {
            EXPECT_EQ(converter.exitCode(), 0) << err.toStdString();
            EXPECT_TRUE(QFile::exists(out));
        }
        EXPECT_FALSE(err.contains("Error domain")) << err.toStdString();
    }
}
