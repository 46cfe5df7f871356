#pragma once

#include <QLabel>
#include <QString>

namespace glimmer {

// A one-line label that asks for little width: a text longer than the room it gets ends in
// "…", and then its tooltip gives the whole text (or, when set_tip was given one, that tip
// after it).
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_; }
    // The tooltip besides the text.
    void set_tip(const QString& tip);
    bool is_elided() const { return text() != full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    QString tip_;
};

}  // namespace glimmer
