#pragma once
// Hostile SVG documents of a chosen size, made by code: the shapes that once made the checks
// before rendering slow or hungry. Shared by the tests and BM_SvgChecks.

#include <QByteArray>

namespace glimmer::testing {

inline const QByteArray kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'>";

// `bytes` of '&' in a text element: each one once searched to the end for its ';'.
inline QByteArray svg_amps_in_text(qsizetype bytes) {
    return kSvgOpen + "<text>" + QByteArray(bytes, '&') + "</text></svg>";
}

// The same in an attribute value.
inline QByteArray svg_amps_in_attribute(qsizetype bytes) {
    return kSvgOpen + "<rect fill='" + QByteArray(bytes, '&') + "'/></svg>";
}

// '&amp;' again and again in an attribute value: every one resolved.
inline QByteArray svg_escaped_amps_in_attribute(qsizetype bytes) {
    return kSvgOpen + "<rect class='" + QByteArray("&amp;").repeated(bytes / 5) + "'/></svg>";
}

// fill="url(#url(#url(#…": each url( once copied the rest of its attribute.
inline QByteArray svg_nested_urls(qsizetype bytes) {
    return kSvgOpen + "<rect width='1' height='1' fill='" + QByteArray("url(#").repeated(bytes / 5) + "'/></svg>";
}

// Many entities, each used once, beside as many XInclude namespace prefixes: every entity was
// once searched for every prefix. Each use in a text of its own, or all in one text.
inline QByteArray svg_entities_beside_xinclude_prefixes(qsizetype bytes, bool one_text = false) {
    const qsizetype n = bytes / 110;
    QByteArray dtd = "<!DOCTYPE svg [";
    QByteArray root = "<svg xmlns='http://www.w3.org/2000/svg'";
    QByteArray uses;
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        dtd += "<!ENTITY e" + k + " 'x'>";
        root += " xmlns:p" + k + "='http://www.w3.org/2001/XInclude'";
        uses += one_text ? "&e" + k + ";" : "<text>&e" + k + ";</text>";
    }
    if (one_text) uses = "<text>" + uses + "</text>";
    return dtd + "]>" + root + " viewBox='0 0 64 64'>" + uses + "</svg>";
}

// XInclude namespace declarations spelled with character references, which are resolved.
inline QByteArray svg_encoded_xinclude_namespaces(qsizetype bytes) {
    const QByteArray one = "<g xmlns:xi='http://www.w3.org/2001/X&#73;nclude'/>";
    return kSvgOpen + one.repeated(bytes / one.size()) + "</svg>";
}

// An entity holding markup, used again and again: its text is read at every use, up to the
// cap on what entities may add.
inline QByteArray svg_entity_markup_uses(qsizetype bytes) {
    return "<!DOCTYPE svg [<!ENTITY g '<g><rect/></g>'>]>" + kSvgOpen + QByteArray("<g>&g;</g>").repeated(bytes / 10) +
           "</svg>";
}

struct HostileSvgShape {
    const char* name;
    QByteArray (*make)(qsizetype bytes);
};

inline constexpr HostileSvgShape kHostileSvgShapes[] = {
    {"amps_in_text", svg_amps_in_text},
    {"amps_in_attribute", svg_amps_in_attribute},
    {"escaped_amps_in_attribute", svg_escaped_amps_in_attribute},
    {"nested_urls", svg_nested_urls},
    {"entities_beside_xinclude_prefixes", [](qsizetype bytes) { return svg_entities_beside_xinclude_prefixes(bytes); }},
    {"encoded_xinclude_namespaces", svg_encoded_xinclude_namespaces},
    {"entity_markup_uses", svg_entity_markup_uses},
};

}  // namespace glimmer::testing
