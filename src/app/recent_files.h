#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace glimmer {

// The files last opened or saved, the newest first, each once, at most kCount, and the folder
// a file dialog last went to; kept in the editor's settings (files/recent, files/last_folder).
namespace recent_files {

constexpr int kCount = 10;

QStringList list();
// `path` (made absolute) becomes the newest; the oldest falls off beyond kCount.
void add(const QString& path);
void remove(const QString& path);
void clear();

// Fills File › Open Recent: "1 logo.ico", ... (the folder in the tooltip), each calling `open`
// with its path, and "Clear Menu"; "No Recent Files", disabled, when there are none.
void fill_menu(QMenu* menu, const std::function<void(const QString& path)>& open);

// Where a file dialog starts: the folder of `document_path` when it names a file that is
// there, else the folder a dialog last went to, else the home folder.
QString start_folder(const QString& document_path);
// A dialog went to `path` (a file, or a folder when `is_folder`): its folder is the last one.
void remember_folder(const QString& path, bool is_folder = false);
// The name Save As proposes, in start_folder(document_path): the document's name with the
// ending `suffix` (logo.svg -> logo.ico), or "icon.SUFFIX" for a document that is no file's.
QString proposed_path(const QString& document_path, const QString& suffix);

}  // namespace recent_files

}  // namespace glimmer
