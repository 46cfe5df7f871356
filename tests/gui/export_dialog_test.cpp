// The Export dialog itself, and the choice it remembers between runs.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/export_dialog.h"
#include "editor_fixture.h"

using namespace glimmer;

namespace {

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
    }
    QTemporaryDir home;
};

}  // namespace

// The dialog starts from the choice it is given, says what each choice would make as it
// changes, allows Export only while the previewer does, and gives back what was chosen.
TEST_F(ExportDialogTest, ShowsThePreviewOfEveryChangeAndGivesBackTheChoice) {
    ExportChoice initial;
    initial.targets = {"macos", "png"};
    initial.folder = home.path();
    initial.name = "app";
    initial.background = QColor("#123456");
    initial.iconset = true;
    std::vector<ExportChoice> previewed;
    ExportDialog dialog(nullptr, initial, [&](const ExportChoice& c) {
        previewed.push_back(c);
        return ExportPreview{"targets: " + c.targets.join(','), c.name != "bad"};
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.choice(), initial);
    EXPECT_EQ(dialog.preview_label->text(), "targets: macos,png");
    EXPECT_EQ(dialog.background_button->text(), "#123456");

    QTest::mouseClick(dialog.target_boxes.at("windows"), Qt::LeftButton);
    EXPECT_EQ(dialog.preview_label->text(), "targets: windows,macos,png");
    EXPECT_TRUE(dialog.export_button->isEnabled());

    dialog.name_field->clear();
    QTest::keyClicks(dialog.name_field, "bad");
    EXPECT_FALSE(dialog.export_button->isEnabled());
    dialog.name_field->setText("  logo ");
    EXPECT_TRUE(dialog.export_button->isEnabled());

    // Without a target or a folder there is nothing to ask the previewer.
    for (const char* t : {"windows", "macos", "png"}) dialog.target_boxes.at(t)->setChecked(false);
    EXPECT_EQ(dialog.preview_label->text(), "Choose at least one target.");
    EXPECT_FALSE(dialog.export_button->isEnabled());
    const size_t asked = previewed.size();
    dialog.folder_field->clear();
    dialog.target_boxes.at("linux")->setChecked(true);
    EXPECT_EQ(dialog.preview_label->text(), "Choose a folder.");
    EXPECT_FALSE(dialog.export_button->isEnabled());
    EXPECT_EQ(previewed.size(), asked);

    dialog.folder_field->setText(home.path());
    QTest::mouseClick(dialog.inset_box, Qt::LeftButton);
    QTest::mouseClick(dialog.svg_favicon_box, Qt::LeftButton);
    QTest::mouseClick(dialog.tray_mono_box, Qt::LeftButton);
    const ExportChoice chosen = dialog.choice();
    EXPECT_TRUE(chosen.svg_favicon);
    EXPECT_TRUE(chosen.tray_from_mono);
    EXPECT_EQ(chosen.targets, QStringList{"linux"});
    EXPECT_EQ(chosen.name, "logo");
    EXPECT_TRUE(chosen.macos_inset);
    EXPECT_TRUE(chosen.iconset);
    EXPECT_EQ(previewed.back(), chosen);

    QTest::mouseClick(dialog.export_button, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The choice is kept in the settings: what was remembered comes back whole; before anything
// was, the defaults (every platform's target but the PNGs, a white background).
TEST_F(ExportDialogTest, RemembersTheLastChoice) {
    const ExportChoice defaults = ExportChoice::remembered();
    EXPECT_EQ(defaults, ExportChoice{});
    EXPECT_EQ(defaults.targets, (QStringList{"windows", "msix", "android", "ios", "macos", "web", "linux", "tray"}));
    EXPECT_EQ(defaults.background, QColor(Qt::white));

    ExportChoice chosen;
    chosen.targets = {"web"};
    chosen.folder = home.filePath("out");
    chosen.name = "site";
    chosen.background = QColor("#ff8800");
    chosen.macos_inset = true;
    chosen.iconset = true;
    chosen.svg_favicon = true;
    chosen.tray_from_mono = true;
    chosen.remember();
    EXPECT_EQ(ExportChoice::remembered(), chosen);

    chosen.targets.clear();  // none at all is remembered as none, not as the defaults
    chosen.remember();
    EXPECT_TRUE(ExportChoice::remembered().targets.isEmpty());
}
