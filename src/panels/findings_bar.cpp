// The checker's findings about an opened file, above the canvas.
#include "panels/findings_bar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "fileio/printable_text.h"
#include "language/plural.h"

namespace glimmer {

namespace {
// At most this many lines show at once; the list scrolls beyond them.
constexpr int kShownLines = 6;

// The total is 64-bit but plural() is handed an int, so a larger number is capped rather than
// wrapped: 3000000000 shows as 2147483647.
QString counted(qint64 n, const char* one, const char* many) {
    return plural("glimmer::FindingsBar", one, many, int(std::min<qint64>(n, std::numeric_limits<int>::max())));
}
}  // namespace

FindingsBar::FindingsBar() {
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    // Background and text colours are set together: with only the pale background fixed, a dark
    // theme would put its light text on it. The children inherit the palette, the heading drawing
    // with WindowText and the list with Base and Text.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Base, QColor(0xff, 0xfa, 0xe6));
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);

    heading = new QLabel;
    heading->setTextFormat(Qt::PlainText);  // a file's name is no markup
    list = new QPlainTextEdit;
    list->setReadOnly(true);
    // Without wrapping, a long message stays on one row, which the height worked out in
    // show_findings counts on.
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab passes the list by, while a click still gives it the focus for selecting and copying
    // text.
    list->setFocusPolicy(Qt::ClickFocus);
    close_button = new QToolButton;
    close_button->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close_button->setText(QCoreApplication::translate("glimmer::FindingsBar", "Close"));
    close_button->setToolTip(QCoreApplication::translate("glimmer::FindingsBar", "Close"));
    close_button->setAutoRaise(true);
    // Closing the box with the mouse does not take the keyboard focus to the button.
    close_button->setFocusPolicy(Qt::NoFocus);
    connect(close_button, &QToolButton::clicked, this, &QWidget::hide);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(heading, 1);
    top->addWidget(close_button, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(list);
    // Stays hidden until show_findings gets something to list.
    hide();
}

void FindingsBar::show_findings(const QString& name, const std::vector<IcoFinding>& findings) {
    if (findings.empty()) {
        hide();
        return;
    }
    // A line may stand for many findings ("… and 1999899 more of the same kind").
    qint64 errors = 0, warnings = 0;
    // Sums the counts, not the rows: two error rows with counts 1 and 1999899 make 1999900 errors
    // in the heading over two lines in the list.
    for (const IcoFinding& f : findings) (f.severity == IcoFinding::Severity::Error ? errors : warnings) += f.count;
    QStringList counts;
    // A severity with a total of zero is left out, so " and " appears only when there are both
    // errors and warnings.
    if (errors) counts << counted(errors, "1 error", QT_TRANSLATE_N_NOOP("glimmer::FindingsBar", "%n errors"));
    if (warnings) counts << counted(warnings, "1 warning", QT_TRANSLATE_N_NOOP("glimmer::FindingsBar", "%n warnings"));
    heading->setText(
        printable_text(QCoreApplication::translate("glimmer::FindingsBar", "“%1” has %2:")
                           .arg(name, counts.join(QCoreApplication::translate("glimmer::FindingsBar", " and ")))));

    QStringList lines;
    // One pass per severity puts the errors first and keeps the findings' given order within each.
    for (const auto severity : {IcoFinding::Severity::Error, IcoFinding::Severity::Warning})
        for (const IcoFinding& f : findings)
            if (f.severity == severity)
                lines << (severity == IcoFinding::Severity::Error
                              ? QCoreApplication::translate("glimmer::FindingsBar", "Error: ")
                              : QCoreApplication::translate("glimmer::FindingsBar", "Warning: ")) +
                             printable_text(f.message);
    list->setPlainText(lines.join(QLatin1Char('\n')));
    // Two findings give a list two rows high, forty give one of six rows that scrolls. The frame
    // and the document margin are added for top and bottom, or the last row would be cut off.
    const int rows = std::min<int>(int(lines.size()), kShownLines);
    list->setFixedHeight(rows * list->fontMetrics().lineSpacing() + 2 * list->frameWidth() +
                         int(2 * list->document()->documentMargin()));
    show();
}

}  // namespace glimmer
