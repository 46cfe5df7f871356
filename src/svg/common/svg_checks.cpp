// Recognition and checks of SVG text. The scanner below reads just enough XML to find the
// root element, the DTD's entity declarations, entity references and XInclude elements; it
// works on bytes, which is sound for UTF-8 and the ASCII-compatible encodings, where every
// byte of a markup character (< > & ; : = ' " ...) is that character.
//
// Each search below starts where the last one ended and stops at the first match, so every
// byte is looked at a bounded number of times; entity text is read again where it is used,
// which kMaxEntityExpansion bounds.
#include "svg/common/svg_checks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace glimmer::svg_checks {
namespace {

using View = std::string_view;
constexpr size_t npos = View::npos;

constexpr View kXIncludeNamespaces[] = {"http://www.w3.org/2001/XInclude", "http://www.w3.org/2003/XInclude"};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_name_char(char c) {
    return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '\'' && c != '"' && c != ';' &&
           c != '&' && c != '[' && c != ']' && c != '%';
}

bool starts_with(View s, size_t at, View prefix) {
    return at <= s.size() && s.substr(at).starts_with(prefix);
}

View trimmed(View s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The end (just past `close`) of the construct whose inside starts at `from`, or npos.
size_t skip_past(View s, size_t from, View close) {
    const size_t at = s.find(close, from);
    return at == npos ? npos : at + close.size();
}

// Past a quoted string starting at s[at] (a quote), or npos.
size_t skip_quoted(View s, size_t at) {
    const size_t end = s.find(s[at], at + 1);
    return end == npos ? npos : end + 1;
}

// The end of the name that starts at `at`.
size_t name_end(View s, size_t at) {
    while (at < s.size() && is_name_char(s[at])) ++at;
    return at;
}

// ---- References ------------------------------------------------------------------------------

void put_utf8(std::string* out, std::uint32_t c) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xc0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out->push_back(char(0xe0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out->push_back(char(0x80 | (c & 0x3f)));
    } else {
        out->push_back(char(0xf0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3f)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out->push_back(char(0x80 | (c & 0x3f)));
    }
}

int digit_value(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character reference at s[at] ("&#"): appends its character to `out` and returns the
// position past its ';', or npos when it is malformed (the parser refuses it).
size_t char_reference(View s, size_t at, std::string* out) {
    size_t i = at + 2;
    int base = 10;
    if (i < s.size() && s[i] == 'x') {
        base = 16;
        ++i;
    }
    const size_t first = i;
    std::uint32_t c = 0;
    for (int d; i < s.size() && (d = digit_value(s[i], base)) >= 0; ++i)
        c = std::min<std::uint32_t>(c * std::uint32_t(base) + std::uint32_t(d), 0x110000);
    if (i == first || i >= s.size() || s[i] != ';') return npos;
    if (c <= 0x10ffff) put_utf8(out, c);
    return i + 1;
}

// The characters of the five entities that every XML document has.
char predefined_entity(View name) {
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return 0;
}

// Internal entities by name: their replacement text, with character references resolved as
// the parser does when it reads the declaration. Names, and texts without references, are
// views of the document; a text with references is resolved into `resolved`.
struct Entities {
    std::unordered_map<View, View> texts;
    std::deque<std::string> resolved;
};

// ---- Gzip ------------------------------------------------------------------------------------

}  // namespace

bool is_gzip(View data) {
    return data.size() >= 2 && std::uint8_t(data[0]) == 0x1f && std::uint8_t(data[1]) == 0x8b;
}

Inflated inflate_gzip(View data, std::int64_t cap, std::string* out) {
    z_stream z{};
    out->clear();
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Inflated::Damaged;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    Inflated result = Inflated::Done;
    for (;;) {
        const std::int64_t chunk = 256 * 1024;
        const std::int64_t at = std::int64_t(out->size());
        if (at >= cap + 1) {
            result = Inflated::OverCap;
            break;
        }
        const std::int64_t room = std::min(chunk, cap + 1 - at);
        out->resize(size_t(at + room));
        z.next_out = reinterpret_cast<Bytef*>(out->data() + at);
        z.avail_out = uInt(room);
        const int status = inflate(&z, Z_NO_FLUSH);
        out->resize(size_t(at + room - z.avail_out));
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            result = Inflated::Truncated;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            result = Inflated::Damaged;
            break;
        }
    }
    inflateEnd(&z);
    if (result == Inflated::Done && std::int64_t(out->size()) > cap) result = Inflated::OverCap;
    return result;
}

namespace {

// ---- The prolog and the root element ---------------------------------------------------------

struct Prolog {
    size_t doctype_begin = npos;  // the internal subset, when there is one: [begin, end)
    size_t doctype_end = npos;
    size_t root = npos;  // the '<' of the root element
};

// Past the DOCTYPE declaration that starts at `at` ("<!DOCTYPE"), recording its internal
// subset; npos when the data ends first.
size_t skip_doctype(View s, size_t at, Prolog* prolog) {
    size_t i = at + 9;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            i = skip_quoted(s, i);
            if (i == npos) return npos;
        } else if (c == '[') {
            prolog->doctype_begin = i + 1;
            ++i;
            // The internal subset: declarations, comments and PIs until the closing ']'.
            for (;;) {
                if (i >= s.size()) return npos;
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
                if (i == npos) return npos;
            }
        } else if (c == '>') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return npos;
}

Root find_root(View s, Prolog* prolog) {
    size_t i = starts_with(s, 0, "\xEF\xBB\xBF") ? 3 : 0;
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
            const size_t end = name_end(s, i + 1);
            if (end >= s.size()) return Root::NeedMore;
            View name = s.substr(i + 1, end - i - 1);
            const size_t colon = name.rfind(':');
            if (colon != npos) name.remove_prefix(colon + 1);
            if (name != "svg") return Root::NotSvg;
            prolog->root = i;
            return Root::Svg;
        }
        if (i == npos) return Root::NeedMore;
    }
}

// ---- The DTD's entities ---------------------------------------------------------------------

bool is_xinclude_namespace(View uri) {
    return std::find(std::begin(kXIncludeNamespaces), std::end(kXIncludeNamespaces), trimmed(uri)) !=
           std::end(kXIncludeNamespaces);
}

Verdict refuse(Refusal why, View name = {}) {
    return {why, std::string(name)};
}

// Appends the replacement text of an entity declared with `literal` to `out`; false when the
// text refers to another entity (directly, or through a character reference that spells one).
bool replacement_text(View literal, std::string* out) {
    for (size_t i = 0; i < literal.size();) {
        const size_t amp = literal.find('&', i);
        out->append(literal.substr(i, amp == npos ? npos : amp - i));
        if (amp == npos) break;
        if (amp + 1 >= literal.size() || literal[amp + 1] != '#') return false;
        i = char_reference(literal, amp, out);
        if (i == npos) {
            out->push_back('&');  // malformed: the parser refuses it
            i = amp + 1;
        }
    }
    // What a character reference made of '&' is read again where the entity is used.
    for (size_t amp = out->find('&'); amp != npos; amp = out->find('&', amp + 1))
        if (amp + 1 >= out->size() || (*out)[amp + 1] != '#') return false;
    return true;
}

// Checks the internal subset and collects each entity's name and replacement text.
Verdict read_entities(View s, const Prolog& prolog, Entities* entities) {
    if (prolog.doctype_begin == npos) return {};
    const View subset = s.substr(prolog.doctype_begin, prolog.doctype_end - prolog.doctype_begin);
    size_t i = 0;
    while (i < subset.size()) {
        if (starts_with(subset, i, "<!--")) {
            i = skip_past(subset, i + 4, "-->");
        } else if (starts_with(subset, i, "<?")) {
            i = skip_past(subset, i + 2, "?>");
        } else if (subset[i] == '%') {
            return refuse(Refusal::ParameterEntityUsed);
        } else if (starts_with(subset, i, "<!ENTITY")) {
            size_t j = i + 8;
            while (j < subset.size() && is_space(subset[j])) ++j;
            if (j < subset.size() && subset[j] == '%') return refuse(Refusal::ParameterEntityDeclared);
            const size_t name_begin = j;
            j = name_end(subset, j);
            const View name = subset.substr(name_begin, j - name_begin);
            while (j < subset.size() && is_space(subset[j])) ++j;
            if (j >= subset.size() || (subset[j] != '"' && subset[j] != '\''))
                return refuse(Refusal::ExternalEntity, name);
            const size_t end = skip_quoted(subset, j);
            if (end == npos) return {};  // not well-formed: the parser reports it
            const View literal = subset.substr(j + 1, end - j - 2);
            if (literal.find('%') != npos) return refuse(Refusal::ParameterEntityUsed);
            View text = literal;
            if (literal.find('&') != npos) {
                std::string& resolved = entities->resolved.emplace_back();
                if (!replacement_text(literal, &resolved)) return refuse(Refusal::EntityOfEntities, name);
                text = resolved;
            }
            // The first declaration of a name is the one the parser keeps.
            entities->texts.emplace(name, text);
            if (std::int64_t(entities->texts.size()) > kMaxEntities) return refuse(Refusal::TooManyEntities);
            i = skip_past(subset, end, ">");
        } else if (subset[i] == '"' || subset[i] == '\'') {
            // An attribute default: an entity in it would be expanded into every element, and
            // a default xmlns:NAME attribute declares its namespace for every element too.
            const size_t end = skip_quoted(subset, i);
            const View inside = subset.substr(i + 1, end == npos ? npos : end - i - 2);
            std::string value;
            if (!replacement_text(inside, &value)) return refuse(Refusal::EntityInAttributeDefault);
            if (is_xinclude_namespace(value)) return refuse(Refusal::XInclude);
            i = end;
        } else {
            ++i;
        }
        if (i == npos) break;
    }
    return {};
}

// ---- The document: entity references, XInclude and references between elements ------------

View prefix_of(View name) {
    const size_t colon = name.find(':');
    return colon == npos ? View() : name.substr(0, colon);
}

View local_of(View name) {
    const size_t colon = name.find(':');
    return colon == npos ? name : name.substr(colon + 1);
}

// Whether an href names a data: URL, read as URL parsers read it: with spaces, control
// characters and letter case set aside.
bool is_data_url(View href) {
    static constexpr View kScheme = "data:";
    size_t matched = 0;
    for (char c : href) {
        if (std::uint8_t(c) <= 0x20 || c == 0x7f) continue;
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != kScheme[matched]) return false;
        if (++matched == kScheme.size()) return true;
    }
    return false;
}

class Scanner {
public:
    explicit Scanner(const Entities& entities) : entities_(entities) {}

    // Scans from the root element to the end. A document that is not well-formed may pass
    // (the parser reports that itself).
    Verdict scan(View s, size_t root) {
        document_ = s;
        if (!content(s, root, false)) return verdict_;
        for (const Open& open : stack_)
            if (open.is_include && !open.has_fallback) return refuse(Refusal::XIncludeWithoutFallback);
        if (referenced_elements(kMaxReferencedElements) >= kMaxReferencedElements)
            return refuse(Refusal::TooManyReferences);
        return {};
    }

private:
    const Entities& entities_;
    View document_;
    Verdict verdict_;
    std::int64_t references_in_text_ = 0;         // in the text of the element being read
    std::unordered_set<View> xinclude_prefixes_;  // views of the document or of entity texts
    std::int64_t expansion_ = 0;
    std::int64_t elements_ = 0;

    struct Open {
        bool is_include = false;
        bool has_fallback = false;
        size_t node = 0;  // the element's entry in `nodes_`
    };
    std::vector<Open> stack_;

    // What the renderer would draw: a few lines of <use> elements or paint servers that refer
    // to each other in layers can stand for billions of drawn elements. Each element with an
    // id is a node; node 0 holds everything outside them. A node's elements count once, plus
    // the nodes it contains and, again, every node it refers to.
    struct Node {
        std::int64_t own = 0;           // elements whose nearest element with an id is this one
        std::vector<size_t> children;   // nodes directly inside it
        std::vector<std::string> refs;  // ids it refers to (href="#id", url(#id))
    };
    std::vector<Node> nodes_ = std::vector<Node>(1);
    std::unordered_map<std::string, size_t> ids_;

    bool fail(Refusal why) {
        verdict_ = refuse(why);
        return false;
    }

    // A fault of the document at `at` (a position in `s`) that the parser stops at; inside an
    // entity's text the parser reports it itself.
    bool malformed(View s, size_t at, bool in_entity) {
        if (in_entity) return true;
        verdict_ = refuse(Refusal::NotWellFormed);
        const size_t pos = size_t(s.data() - document_.data()) + at;
        std::uint64_t line = 1;
        size_t line_start = 0;
        const char* base = document_.data();
        for (const char* p = base; (p = static_cast<const char*>(std::memchr(p, '\n', pos - size_t(p - base)))); ++p) {
            ++line;
            line_start = size_t(p - base) + 1;
        }
        verdict_.line = std::uint32_t(std::min<std::uint64_t>(line, UINT32_MAX));
        verdict_.column = std::uint32_t(std::min<std::uint64_t>(pos - line_start + 1, UINT32_MAX));
        return false;
    }

    // One more reference in the text of the element being read (see kMaxReferencesInText).
    bool count_text_reference() {
        return ++references_in_text_ <= kMaxReferencesInText || fail(Refusal::ReferencesInText);
    }

    // The text of entity `name`, used where the parser expands it, or nullptr (a predefined
    // entity, one used inside another, or none declared: the parser refuses those).
    const View* use_entity(View name, bool in_entity) {
        if (in_entity || predefined_entity(name)) return nullptr;
        const auto it = entities_.texts.find(name);
        if (it == entities_.texts.end()) return nullptr;
        expansion_ += std::int64_t(it->second.size());
        if (expansion_ > kMaxEntityExpansion) {
            fail(Refusal::EntityExpansion);
            return nullptr;
        }
        return &it->second;
    }

    // The references in the character data of `s` from `from` up to `to` (a reference that
    // starts before `to` may end past it: names and numbers hold no '<'). An entity's text is
    // read as content where it is used. Where the data goes on; npos on a refusal.
    size_t references(View s, size_t from, size_t to, bool in_entity) {
        size_t p = from;
        while (p < to) {
            const void* hit = std::memchr(s.data() + p, '&', to - p);
            if (!hit) return to;
            const size_t amp = size_t(static_cast<const char*>(hit) - s.data());
            if (!count_text_reference()) return npos;
            if (amp + 1 < s.size() && s[amp + 1] == '#') {  // a character: never markup
                std::string character;
                p = char_reference(s, amp, &character);
                if (p == npos) return malformed(s, amp, in_entity) ? s.size() : npos;
                continue;
            }
            const size_t end = name_end(s, amp + 1);
            if (end == amp + 1 || end >= s.size() || s[end] != ';')
                return malformed(s, amp, in_entity) ? s.size() : npos;
            p = end + 1;
            const View* text = use_entity(s.substr(amp + 1, end - amp - 1), in_entity);
            if (!verdict_.ok()) return npos;
            if (text && text->find('<') != npos && !content(*text, 0, true)) return npos;
        }
        return p;
    }

    // Appends `raw`, an attribute value, to `out` as the parser reads it.
    bool resolve(View raw, bool in_entity, std::string* out) {
        for (size_t i = 0; i < raw.size();) {
            const size_t amp = raw.find('&', i);
            out->append(raw.substr(i, amp == npos ? npos : amp - i));
            if (amp == npos) break;
            if (amp + 1 < raw.size() && raw[amp + 1] == '#') {
                i = char_reference(raw, amp, out);
                if (i == npos) return malformed(raw, amp, in_entity);
                continue;
            }
            const size_t end = name_end(raw, amp + 1);
            if (end == amp + 1 || end >= raw.size() || raw[end] != ';') return malformed(raw, amp, in_entity);
            i = end + 1;
            const View name = raw.substr(amp + 1, end - amp - 1);
            if (const char c = predefined_entity(name)) {
                out->push_back(c);
            } else if (const View* text = use_entity(name, in_entity)) {
                resolve(*text, true, out);
            } else if (!verdict_.ok()) {
                return false;
            }
        }
        return true;
    }

    // The ids named by url(#id) in `value`.
    static void url_references(View value, std::vector<std::string>* out) {
        for (size_t at = value.find("url("); at != npos; at = value.find("url(", at)) {
            size_t i = at + 4;
            while (i < value.size() && (is_space(value[i]) || value[i] == '\'' || value[i] == '"')) ++i;
            at = i;
            if (i >= value.size() || value[i] != '#') continue;
            const size_t begin = ++i;
            while (i < value.size() && value[i] != ')' && value[i] != '\'' && value[i] != '"' && !is_space(value[i]))
                ++i;
            if (i > begin) out->emplace_back(value.substr(begin, i - begin));
            at = i;
        }
    }

    // What the checks keep of one start tag's attributes.
    struct Tag {
        bool self_closing = false;
        bool data_href = false;  // its href is a data: URL
        std::string id;
        std::vector<std::string> refs;  // the ids it refers to
    };

    // One attribute, its value resolved: what it refers to, and the XInclude namespace it may
    // declare. False when a check refuses.
    bool take_attribute(View attr, View value, Tag* tag) {
        url_references(value, &tag->refs);
        if (attr == "id") tag->id = trimmed(value);
        if (local_of(attr) == "href") {
            const View target = trimmed(value);
            if (target.starts_with('#')) tag->refs.emplace_back(target.substr(1));
            tag->data_href = is_data_url(value);
        }
        if (attr == "xmlns" && is_xinclude_namespace(value)) {
            fail(Refusal::XInclude);
            return false;
        }
        if (attr.starts_with("xmlns:") && is_xinclude_namespace(value)) xinclude_prefixes_.insert(attr.substr(6));
        return true;
    }

    // The attributes from `i` to the tag's '>'; the position after it, or npos when the data
    // ends or a check refuses.
    size_t read_attributes(View s, size_t i, bool in_entity, Tag* tag) {
        std::string buffer;
        for (;;) {
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return npos;
            if (s[i] == '>') return i + 1;
            if (s[i] == '/') {
                tag->self_closing = true;
                ++i;
                continue;
            }
            const size_t attr_begin = i;
            i = name_end(s, i);
            const View attr = s.substr(attr_begin, i - attr_begin);
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return npos;
            if (s[i] != '=') {
                if (attr.empty()) ++i;  // not well-formed; the parser will say so
                continue;
            }
            ++i;
            while (i < s.size() && is_space(s[i])) ++i;
            if (i >= s.size()) return npos;
            if (s[i] != '"' && s[i] != '\'') continue;
            const size_t end = skip_quoted(s, i);
            if (end == npos) return npos;
            View value = s.substr(i + 1, end - i - 2);
            i = end;
            if (value.find('&') != npos) {
                buffer.clear();
                if (!resolve(value, in_entity, &buffer)) return npos;
                value = buffer;
            }
            if (!take_attribute(attr, value, tag)) return npos;
        }
    }

    // The element in the tree of ids and references, and open until its end tag.
    void record_element(Tag& tag, bool is_include) {
        size_t node = stack_.empty() ? 0 : stack_.back().node;
        if (!tag.id.empty()) {
            const size_t parent = node;
            node = nodes_.size();
            nodes_.emplace_back();
            nodes_[parent].children.push_back(node);
            ids_.emplace(std::move(tag.id), node);  // the first element with an id is the one referred to
        }
        Node& mine = nodes_[node];
        ++mine.own;
        for (std::string& ref : tag.refs) mine.refs.push_back(std::move(ref));
        if (!tag.self_closing) stack_.push_back({is_include, false, node});
    }

    // A start tag from its '<'; the position after it, or npos when the data ends or a check
    // refuses.
    size_t start_tag(View s, size_t at, bool in_entity) {
        references_in_text_ = 0;
        if (++elements_ > kMaxElements) {
            fail(Refusal::TooManyElements);
            return npos;
        }
        const size_t name_stop = name_end(s, at + 1);
        const View name = s.substr(at + 1, name_stop - at - 1);
        Tag tag;
        const size_t after = read_attributes(s, name_stop, in_entity, &tag);
        if (after == npos) return npos;
        const View prefix = prefix_of(name);
        const bool xinclude = !prefix.empty() && xinclude_prefixes_.count(prefix);
        const View local = local_of(name);
        if (xinclude && local == "include") {
            if (tag.data_href) {
                fail(Refusal::XIncludeOfData);
                return npos;
            }
            if (tag.self_closing) {
                fail(Refusal::XIncludeWithoutFallback);
                return npos;
            }
        }
        if (xinclude && local == "fallback" && !stack_.empty() && stack_.back().is_include)
            stack_.back().has_fallback = true;
        record_element(tag, xinclude && local == "include");
        return after;
    }

    // An end tag from its '<'.
    size_t end_tag(View s, size_t at) {
        references_in_text_ = 0;
        const size_t close = s.find('>', at);
        if (close == npos) return npos;
        if (!stack_.empty()) {
            if (stack_.back().is_include && !stack_.back().has_fallback) {
                fail(Refusal::XIncludeWithoutFallback);
                return npos;
            }
            stack_.pop_back();
        }
        return close + 1;
    }

    // Content from `from` to the end of `s` (the document, or the text of an entity).
    bool content(View s, size_t from, bool in_entity) {
        // Character data is searched for the next '<' a window at a time, so that a fault
        // near its start is found without reading all of it first.
        constexpr size_t kWindow = 64 * 1024;
        size_t i = from;
        while (i < s.size()) {
            const size_t window = std::min(s.size() - i, kWindow);
            const void* hit = std::memchr(s.data() + i, '<', window);
            const size_t lt = hit ? size_t(static_cast<const char*>(hit) - s.data()) : npos;
            i = references(s, i, lt == npos ? i + window : lt, in_entity);
            if (i == npos) return false;
            if (lt == npos) continue;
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
                i = start_tag(s, lt, in_entity);
            }
            if (!verdict_.ok()) return false;
        }
        return true;
    }

    // How many elements the references add to the drawing, counting up to `cap` at most.
    std::int64_t referenced_elements(std::int64_t cap) const {
        std::vector<std::vector<size_t>> next(nodes_.size());
        for (size_t n = 0; n < nodes_.size(); ++n) {
            next[n] = nodes_[n].children;
            for (const std::string& ref : nodes_[n].refs) {
                const auto it = ids_.find(ref);
                if (it != ids_.end()) next[n].push_back(it->second);
            }
        }
        // Depth-first without recursion (nesting can be a million deep); a reference back to a
        // node still being counted is a cycle, which the renderer refuses by itself: it adds 0.
        std::vector<std::int64_t> drawn(nodes_.size(), 0);
        std::vector<char> state(nodes_.size(), 0);  // 0 new, 1 being counted, 2 done
        std::vector<std::pair<size_t, bool>> todo{{0, false}};
        const std::int64_t limit = elements_ + cap;
        while (!todo.empty()) {
            const auto [n, counted] = todo.back();
            todo.pop_back();
            if (counted) {
                std::int64_t sum = nodes_[n].own;
                for (size_t m : next[n])
                    if (state[m] == 2) sum = std::min(limit, sum + drawn[m]);
                drawn[n] = sum;
                state[n] = 2;
                continue;
            }
            if (state[n] != 0) continue;
            state[n] = 1;
            todo.push_back({n, true});
            for (size_t m : next[n])
                if (state[m] == 0) todo.push_back({m, false});
        }
        return std::max<std::int64_t>(0, drawn[0] - elements_);
    }
};

Verdict check(View text, const Prolog& prolog) {
    Entities entities;
    Verdict verdict = read_entities(text, prolog, &entities);
    if (!verdict.ok()) return verdict;
    return Scanner(entities).scan(text, prolog.root);
}

}  // namespace

Root find_root(View text) {
    Prolog prolog;
    return find_root(text, &prolog);
}

Verdict check_text(View text) {
    Prolog prolog;
    if (find_root(text, &prolog) != Root::Svg) return refuse(Refusal::NotSvg);
    return check(text, prolog);
}

Verdict prepare(View data, std::string* inflated, View* text) {
    View svg = data;
    if (is_gzip(data)) {
        switch (inflate_gzip(data, kMaxTextBytes, inflated)) {
            case Inflated::Done:
                break;
            case Inflated::OverCap:
                return refuse(Refusal::CompressedTooLarge);
            case Inflated::Truncated:
                return refuse(Refusal::CompressedTruncated);
            case Inflated::Damaged:
                return refuse(Refusal::CompressedDamaged);
        }
        svg = *inflated;
    }
    Verdict verdict = check_text(svg);
    if (verdict.ok()) *text = svg;
    return verdict;
}

}  // namespace glimmer::svg_checks
