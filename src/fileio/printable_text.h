#pragma once

#include <QString>

namespace glimmer {

// `text` fit to be shown in a window or printed on a terminal: control characters (ESC, BEL,
// carriage return, backspace, DEL, the C1 controls) are removed, so that no message, whether
// it quotes a renderer, a decoder or a file's name, can ring the bell, move the cursor or
// send a terminal escape sequence. Line breaks stay; a tab becomes a space.
inline QString printable_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            out += QLatin1Char(' ');
        else if (u == u'\n' || (u >= 0x20 && u < 0x7f) || u > 0x9f)
            out += c;
    }
    return out;
}

}  // namespace glimmer
