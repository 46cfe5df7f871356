// Recognition and checks of SVG text. The scanner below reads just enough XML to find the
// root element, the DTD's entity declarations, entity references and XInclude elements; it
// works on bytes, which is sound for UTF-8 and the ASCII-compatible encodings, where every
// byte of a markup character (< > & ; : = ' " ...) is that character.
#include "icofile/svg_input.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace glimmer {
namespace {

const QByteArray kXIncludeNamespaces[] = {"http://www.w3.org/2001/XInclude", "http://www.w3.org/2003/XInclude"};

QString refusal(const QString& why) {
    return QStringLiteral("The SVG picture is not opened: %1.").arg(why);
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_name_char(char c) {
    return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '\'' && c != '"' && c != ';' &&
           c != '&' && c != '[' && c != ']' && c != '%';
}

// ---- Gzip --------------------------------------------------------------------------------

bool is_gzip(const QByteArray& data) {
    return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

enum class Inflated { Done, OverCap, Damaged };

// Inflates one gzip member into `out`, stopping once it would pass `cap` bytes.
Inflated inflate_gzip(const QByteArray& data, qint64 cap, QByteArray* out, QString* problem) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        *problem = QStringLiteral("the decompressor could not start");
        return Inflated::Damaged;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    out->clear();
    Inflated result = Inflated::Done;
    for (;;) {
        const qint64 chunk = 256 * 1024;
        const qint64 at = out->size();
        if (at >= cap + 1) {
            result = Inflated::OverCap;
            break;
        }
        const qint64 room = std::min(chunk, cap + 1 - at);
        out->resize(at + room);
        z.next_out = reinterpret_cast<Bytef*>(out->data() + at);
        z.avail_out = uInt(room);
        const int status = inflate(&z, Z_NO_FLUSH);
        out->resize(at + room - z.avail_out);
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            *problem = QStringLiteral("the compressed data ends too early");
            result = Inflated::Damaged;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            *problem =
                QStringLiteral("the compressed data is damaged (%1)").arg(QString::fromLatin1(z.msg ? z.msg : "zlib"));
            result = Inflated::Damaged;
            break;
        }
    }
    inflateEnd(&z);
    if (result == Inflated::Done && out->size() > cap) result = Inflated::OverCap;
    return result;
}

// ---- The prolog and the root element ---------------------------------------------------------

enum class Root { Svg, NotSvg, NeedMore };

struct Prolog {
    qsizetype doctype_begin = -1;  // the internal subset, when there is one: [begin, end)
    qsizetype doctype_end = -1;
    qsizetype root = -1;  // the '<' of the root element
};

bool starts_with(const QByteArray& s, qsizetype at, const char* prefix) {
    const qsizetype n = qsizetype(qstrlen(prefix));
    return at + n <= s.size() && std::equal(prefix, prefix + n, s.constData() + at);
}

// The end (just past `close`) of the construct starting at `from`, or -1.
qsizetype skip_past(const QByteArray& s, qsizetype from, const char* close) {
    const qsizetype at = s.indexOf(close, from);
    return at < 0 ? -1 : at + qsizetype(qstrlen(close));
}

// Past a quoted string starting at s[at] (a quote), or -1.
qsizetype skip_quoted(const QByteArray& s, qsizetype at) {
    const qsizetype end = s.indexOf(s[at], at + 1);
    return end < 0 ? -1 : end + 1;
}

// Past the DOCTYPE declaration that starts at `at` ("<!DOCTYPE"), recording its internal
// subset; -1 when the data ends first.
qsizetype skip_doctype(const QByteArray& s, qsizetype at, Prolog* prolog) {
    qsizetype i = at + 9;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            i = skip_quoted(s, i);
            if (i < 0) return -1;
        } else if (c == '[') {
            prolog->doctype_begin = i + 1;
            ++i;
            // The internal subset: declarations, comments and PIs until the closing ']'.
            for (;;) {
                if (i >= s.size()) return -1;
                if (starts_with(s, i, "<!--")) {
                    i = skip_past(s, i + 4, "-->");
                } else if (starts_with(s, i, "<?")) {
                    i = skip_past(s, i + 2, "?>");
                } else if (s[i] == '"' || s[i] == '\'') {
                    i = skip_quoted(s, i);
                } else if (s[i] == ']') {
                    prolog->doctype_end = i;
                    ++i;
                    break;
                } else {
                    ++i;
                }
                if (i < 0) return -1;
            }
        } else if (c == '>') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return -1;
}

Root find_root(const QByteArray& s, Prolog* prolog) {
    qsizetype i = starts_with(s, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size()) return Root::NeedMore;
        if (s[i] != '<') return Root::NotSvg;
        if (starts_with(s, i, "<?")) {
            i = skip_past(s, i + 2, "?>");
        } else if (starts_with(s, i, "<!--")) {
            i = skip_past(s, i + 4, "-->");
        } else if (starts_with(s, i, "<!DOCTYPE")) {
            i = skip_doctype(s, i, prolog);
        } else if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '/')) {
            return Root::NotSvg;
        } else {
            qsizetype end = i + 1;
            while (end < s.size() && is_name_char(s[end])) ++end;
            if (end >= s.size()) return Root::NeedMore;
            const QByteArray name = s.mid(i + 1, end - i - 1);
            const qsizetype colon = name.lastIndexOf(':');
            if ((colon < 0 ? name : name.mid(colon + 1)) != "svg") return Root::NotSvg;
            prolog->root = i;
            return Root::Svg;
        }
        if (i < 0) return Root::NeedMore;
    }
}

// ---- The DTD's entities ---------------------------------------------------------------------

// Checks the internal subset and collects each entity's name and replacement text.
bool read_entities(const QByteArray& s, const Prolog& prolog, std::map<QByteArray, QByteArray>* entities,
                   QString* error) {
    if (prolog.doctype_begin < 0) return true;
    const QByteArray subset = s.mid(prolog.doctype_begin, prolog.doctype_end - prolog.doctype_begin);
    qsizetype i = 0;
    while (i < subset.size()) {
        if (starts_with(subset, i, "<!--")) {
            i = skip_past(subset, i + 4, "-->");
        } else if (starts_with(subset, i, "<?")) {
            i = skip_past(subset, i + 2, "?>");
        } else if (subset[i] == '%') {
            *error = refusal(QStringLiteral("its DTD uses parameter entities"));
            return false;
        } else if (starts_with(subset, i, "<!ENTITY")) {
            qsizetype j = i + 8;
            while (j < subset.size() && is_space(subset[j])) ++j;
            if (j < subset.size() && subset[j] == '%') {
                *error = refusal(QStringLiteral("its DTD declares parameter entities"));
                return false;
            }
            const qsizetype name_begin = j;
            while (j < subset.size() && is_name_char(subset[j])) ++j;
            const QByteArray name = subset.mid(name_begin, j - name_begin);
            while (j < subset.size() && is_space(subset[j])) ++j;
            if (j >= subset.size() || (subset[j] != '"' && subset[j] != '\'')) {
                *error =
                    refusal(QStringLiteral("its DTD declares an external entity (“%1”), which would read another file")
                                .arg(QString::fromUtf8(name)));
                return false;
            }
            const qsizetype end = skip_quoted(subset, j);
            if (end < 0) return true;  // not well-formed: the renderer reports it
            const QByteArray value = subset.mid(j + 1, end - j - 2);
            for (qsizetype k = value.indexOf('&'); k >= 0; k = value.indexOf('&', k + 1)) {
                if (k + 1 < value.size() && value[k + 1] == '#') continue;  // a character reference
                *error = refusal(QStringLiteral("its DTD declares an entity made of other entities (“%1”)")
                                     .arg(QString::fromUtf8(name)));
                return false;
            }
            if (value.contains('%')) {
                *error = refusal(QStringLiteral("its DTD uses parameter entities"));
                return false;
            }
            (*entities)[name] = value;
            i = skip_past(subset, end, ">");
        } else if (subset[i] == '"' || subset[i] == '\'') {
            // An attribute default: an entity in it would be expanded into every element.
            const qsizetype end = skip_quoted(subset, i);
            const QByteArray text = subset.mid(i, end < 0 ? -1 : end - i);
            for (qsizetype k = text.indexOf('&'); k >= 0; k = text.indexOf('&', k + 1)) {
                if (k + 1 < text.size() && text[k + 1] == '#') continue;
                *error = refusal(QStringLiteral("its DTD uses entities in attribute defaults"));
                return false;
            }
            i = end;
        } else {
            ++i;
        }
        if (i < 0) break;
    }
    return true;
}

// ---- The document: entity references and XInclude ------------------------------------------

struct BodyScan {
    const std::map<QByteArray, QByteArray>* entities = nullptr;
    std::set<QByteArray> xinclude_prefixes;
    qint64 expansion = 0;
    qint64 elements = 0;
    QString error;

    struct Open {
        QByteArray name;
        bool is_include = false;
        bool has_fallback = false;
        qsizetype node = 0;  // the element's entry in `nodes`
    };
    std::vector<Open> stack;

    // What the renderer would draw: a few lines of <use> elements or paint servers that refer
    // to each other in layers can stand for billions of drawn elements. Each element with an
    // id is a node; node 0 holds everything outside them. A node's elements count once, plus
    // the nodes it contains and, again, every node it refers to.
    struct Node {
        qint64 own = 0;                   // elements whose nearest element with an id is this one
        std::vector<qsizetype> children;  // nodes directly inside it
        std::vector<QByteArray> refs;     // ids it refers to (href="#id", url(#id))
    };
    std::vector<Node> nodes = std::vector<Node>(1);
    std::map<QByteArray, qsizetype> ids;

    // The ids named by url(#id) in [from, to) of `s`.
    static void url_references(const QByteArray& s, qsizetype from, qsizetype to, std::vector<QByteArray>* out) {
        const char* base = s.constData();
        for (qsizetype at = from; at + 4 <= to;) {
            // Searching [from, to) only keeps the scan linear in the length of the document.
            const void* hit = memmem(base + at, size_t(to - at), "url(", 4);
            if (!hit) break;
            at = static_cast<const char*>(hit) - base + 4;
            qsizetype i = at;
            while (i < to && (is_space(s[i]) || s[i] == '\'' || s[i] == '"')) ++i;
            if (i >= to || s[i] != '#') continue;
            const qsizetype begin = ++i;
            while (i < to && s[i] != ')' && s[i] != '\'' && s[i] != '"' && !is_space(s[i])) ++i;
            if (i > begin) out->push_back(s.mid(begin, i - begin));
        }
    }

    // How many elements the references add to the drawing, counting up to `cap` at most.
    qint64 referenced_elements(qint64 cap) const {
        std::vector<std::vector<qsizetype>> next(nodes.size());
        for (size_t n = 0; n < nodes.size(); ++n) {
            next[n] = nodes[n].children;
            for (const QByteArray& ref : nodes[n].refs) {
                const auto it = ids.find(ref);
                if (it != ids.end()) next[n].push_back(it->second);
            }
        }
        // Depth-first without recursion (nesting can be a million deep); a reference back to a
        // node still being counted is a cycle, which the renderer refuses by itself: it adds 0.
        std::vector<qint64> drawn(nodes.size(), 0);
        std::vector<char> state(nodes.size(), 0);  // 0 new, 1 being counted, 2 done
        std::vector<std::pair<qsizetype, bool>> todo{{0, false}};
        const qint64 limit = elements + cap;
        while (!todo.empty()) {
            const auto [n, counted] = todo.back();
            todo.pop_back();
            if (counted) {
                qint64 sum = nodes[size_t(n)].own;
                for (qsizetype m : next[size_t(n)])
                    if (state[size_t(m)] == 2) sum = std::min(limit, sum + drawn[size_t(m)]);
                drawn[size_t(n)] = sum;
                state[size_t(n)] = 2;
                continue;
            }
            if (state[size_t(n)] != 0) continue;
            state[size_t(n)] = 1;
            todo.push_back({n, true});
            for (qsizetype m : next[size_t(n)])
                if (state[size_t(m)] == 0) todo.push_back({m, false});
        }
        return std::max<qint64>(0, drawn[0] - elements);
    }

    bool fail(const QString& why) {
        error = refusal(why);
        return false;
    }

    // Counts the entity references in [from, to) of `s` (searching that range only: the
    // scan stays linear in the length of the document).
    bool count_references(const QByteArray& s, qsizetype from, qsizetype to) {
        const char* base = s.constData();
        const char* end = base + std::min(to, s.size());
        for (const char* p = base + from; p < end;) {
            const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
            if (!amp) break;
            const char* semi = static_cast<const char*>(std::memchr(amp, ';', size_t(end - amp)));
            if (!semi) break;
            const auto it = entities->find(QByteArray::fromRawData(amp + 1, semi - amp - 1));
            p = amp + 1;
            if (it == entities->end()) continue;
            expansion += it->second.size();
            if (expansion > MAX_SVG_ENTITY_EXPANSION)
                return fail(QStringLiteral("its entities expand to more than %1 MB of text")
                                .arg(MAX_SVG_ENTITY_EXPANSION / (1024 * 1024)));
        }
        return true;
    }

    static QByteArray prefix_of(const QByteArray& name) {
        const qsizetype colon = name.indexOf(':');
        return colon < 0 ? QByteArray() : name.left(colon);
    }
    static QByteArray local_of(const QByteArray& name) {
        const qsizetype colon = name.indexOf(':');
        return colon < 0 ? name : name.mid(colon + 1);
    }

    // A start tag from its '<'; returns the position after it, or -1 when the data ends.
    qsizetype start_tag(const QByteArray& s, qsizetype at) {
        if (++elements > MAX_SVG_ELEMENTS) {
            fail(QStringLiteral("it has more than %1 elements").arg(MAX_SVG_ELEMENTS));
            return -2;
        }
        qsizetype i = at + 1;
        while (i < s.size() && is_name_char(s[i])) ++i;
        const QByteArray name = s.mid(at + 1, i - at - 1);
        QByteArray href;
        bool has_href = false;
        bool self_closing = false;
        QByteArray id;
        std::vector<QByteArray> refs;
        for (;;) {
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return -1;
            if (s[i] == '>') {
                ++i;
                break;
            }
            if (s[i] == '/') {
                self_closing = true;
                ++i;
                continue;
            }
            const qsizetype attr_begin = i;
            while (i < s.size() && is_name_char(s[i])) ++i;
            const QByteArray attr = s.mid(attr_begin, i - attr_begin);
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return -1;
            if (s[i] != '=') {
                if (attr.isEmpty()) ++i;  // not well-formed; the renderer will say so
                continue;
            }
            ++i;
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return -1;
            if (s[i] != '"' && s[i] != '\'') continue;
            const qsizetype end = skip_quoted(s, i);
            if (end < 0) return -1;
            if (!count_references(s, i + 1, end - 1)) return -2;
            url_references(s, i + 1, end - 1, &refs);
            if (attr == "id") id = s.mid(i + 1, end - i - 2).trimmed();
            if (local_of(attr) == "href") {
                const QByteArray target = s.mid(i + 1, end - i - 2).trimmed();
                if (target.startsWith('#')) refs.push_back(target.mid(1));
            }
            // Only namespace declarations and hrefs matter below (a path's data can be huge).
            if (!attr.startsWith("xmlns") && attr != "href") {
                i = end;
                continue;
            }
            const QByteArray value = s.mid(i + 1, end - i - 2);
            for (const QByteArray& ns : kXIncludeNamespaces) {
                if (value.trimmed() != ns) continue;
                if (attr == "xmlns") {
                    fail(QStringLiteral("it includes other files (XInclude)"));
                    return -2;
                }
                if (attr.startsWith("xmlns:")) xinclude_prefixes.insert(attr.mid(6));
            }
            if (attr == "href") {
                has_href = true;
                href = value.trimmed().toLower();
            }
            i = end;
        }
        const bool xinclude = !prefix_of(name).isEmpty() && xinclude_prefixes.count(prefix_of(name));
        const QByteArray local = local_of(name);
        if (xinclude && local == "include") {
            if (has_href && href.startsWith("data:")) {
                fail(QStringLiteral("it includes data (XInclude of a data: URL)"));
                return -2;
            }
            if (self_closing) {
                fail(QStringLiteral("it includes other files (XInclude without a fallback)"));
                return -2;
            }
        }
        if (xinclude && local == "fallback" && !stack.empty() && stack.back().is_include)
            stack.back().has_fallback = true;
        qsizetype node = stack.empty() ? 0 : stack.back().node;
        if (!id.isEmpty()) {
            const qsizetype parent = node;
            node = qsizetype(nodes.size());
            nodes.emplace_back();
            nodes[size_t(parent)].children.push_back(node);
            ids.emplace(id, node);  // the first element with an id is the one referred to
        }
        Node& mine = nodes[size_t(node)];
        ++mine.own;
        for (QByteArray& ref : refs) mine.refs.push_back(std::move(ref));
        if (!self_closing) stack.push_back({name, xinclude && local == "include", false, node});
        return i;
    }

    // An end tag from its '<'.
    qsizetype end_tag(const QByteArray& s, qsizetype at) {
        const qsizetype close = s.indexOf('>', at);
        if (close < 0) return -1;
        if (!stack.empty()) {
            if (stack.back().is_include && !stack.back().has_fallback) {
                fail(QStringLiteral("it includes other files (XInclude without a fallback)"));
                return -2;
            }
            stack.pop_back();
        }
        return close + 1;
    }

    // Scans from the root element to the end. False with `error` set on a refusal; a
    // document that is not well-formed passes (the renderer reports that itself).
    bool scan(const QByteArray& s, qsizetype from) {
        qsizetype i = from;
        while (i >= 0 && i < s.size()) {
            const qsizetype lt = s.indexOf('<', i);
            if (!count_references(s, i, lt < 0 ? s.size() : lt)) return false;
            if (lt < 0) break;
            if (starts_with(s, lt, "<!--")) {
                i = skip_past(s, lt + 4, "-->");
            } else if (starts_with(s, lt, "<![CDATA[")) {
                i = skip_past(s, lt + 9, "]]>");
            } else if (starts_with(s, lt, "<?")) {
                i = skip_past(s, lt + 2, "?>");
            } else if (starts_with(s, lt, "<!")) {
                i = skip_past(s, lt + 2, ">");
            } else if (starts_with(s, lt, "</")) {
                i = end_tag(s, lt);
            } else {
                i = start_tag(s, lt);
            }
            if (i == -2) return false;
        }
        for (const Open& open : stack)
            if (open.is_include && !open.has_fallback)
                return fail(QStringLiteral("it includes other files (XInclude without a fallback)"));
        if (referenced_elements(MAX_SVG_REFERENCED_ELEMENTS) >= MAX_SVG_REFERENCED_ELEMENTS)
            return fail(
                QStringLiteral("its references would draw more than %1 elements").arg(MAX_SVG_REFERENCED_ELEMENTS));
        return true;
    }
};

Root recognise(const QByteArray& text, Prolog* prolog) {
    return find_root(text, prolog);
}

SvgInput check_text(QByteArray text) {
    SvgInput input;
    Prolog prolog;
    if (recognise(text, &prolog) != Root::Svg) return input;
    input.is_svg = true;
    std::map<QByteArray, QByteArray> entities;
    if (!read_entities(text, prolog, &entities, &input.error)) return input;
    BodyScan body;
    body.entities = &entities;
    if (!body.scan(text, prolog.root)) {
        input.error = body.error;
        return input;
    }
    // Markup inside an entity's text lands in the document where it is referenced.
    for (const auto& [name, value] : entities) {
        for (const QByteArray& prefix : body.xinclude_prefixes) {
            if (value.contains("<" + prefix + ":")) {
                input.error = refusal(QStringLiteral("it includes other files (XInclude)"));
                return input;
            }
        }
    }
    input.text = std::move(text);
    return input;
}

QString too_large() {
    return refusal(QStringLiteral("the file is larger than %1 MB").arg(MAX_SVG_FILE_BYTES / (1024 * 1024)));
}

}  // namespace

SvgInput read_svg_input(const QByteArray& data) {
    if (!is_gzip(data)) {
        Prolog prolog;
        if (recognise(data, &prolog) != Root::Svg) return {};
        if (data.size() > MAX_SVG_FILE_BYTES) return {true, {}, too_large()};
        return check_text(data);
    }
    // SVGZ: decided by the inflated text; a file over the cap is only looked into.
    QByteArray text;
    QString problem;
    const qint64 cap = data.size() > MAX_SVG_FILE_BYTES ? 1024 * 1024 : MAX_SVG_TEXT_BYTES;
    const Inflated inflated = inflate_gzip(data, cap, &text, &problem);
    Prolog prolog;
    const Root root = recognise(text, &prolog);
    if (root == Root::NotSvg || (root == Root::NeedMore && inflated == Inflated::Done)) return {};
    if (data.size() > MAX_SVG_FILE_BYTES) return {true, {}, too_large()};
    if (inflated == Inflated::OverCap)
        return {true,
                {},
                refusal(QStringLiteral("its compressed text expands to more than %1 MB")
                            .arg(MAX_SVG_TEXT_BYTES / (1024 * 1024)))};
    if (inflated == Inflated::Damaged) {
        if (root == Root::NeedMore) return {};
        return {true, {}, refusal(problem)};
    }
    return check_text(std::move(text));
}

bool looks_like_svg(const QByteArray& data) {
    QByteArray text = data;
    if (is_gzip(data)) {
        QString problem;
        inflate_gzip(data, 1024 * 1024, &text, &problem);
    }
    Prolog prolog;
    return recognise(text, &prolog) == Root::Svg;
}

}  // namespace glimmer
