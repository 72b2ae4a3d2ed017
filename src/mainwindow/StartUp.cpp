/*
 * Points the settings file, the shelf, the code tables, the fonts and the help at the folders of
 * the layout chosen for the program's folder.
 */
#include "mainwindow/StartUp.h"

#include <QDir>
#include <cstdio>

#include "dialogs/Help.h"
#include "mainwindow/MainTexts.h"
#include "platform/ProgramFolder.h"
#include "vietnamese/VCodeCnv.h"
#include "vietnamese/VnConstants.h"
#include "widgets/FontsFolder.h"

namespace tudien {

TLayout ApplyLayout(const QString& programFolder) {
  const TLayout layout = ChooseLayout(programFolder.toStdString());
  // The failure is only printed: everything below is still set, so the program goes on with the
  // chosen paths.
  if (!PrepareUserFolders(layout))
    std::fprintf(stderr, UserFoldersFailedText, layout.SettingsFile.c_str(), layout.ShelfFolder.c_str());
  SetSettingsFileName(layout.SettingsFile);
  SetProgramFolder(layout.ShelfFolder);
  const QString data = QString::fromStdString(layout.DataFolder);
  // The code tables lie in a subfolder of the data folder, whose name is decoded as UTF-8.
  SetCodeTableFolder(
      QDir(data).filePath(QString::fromUtf8(CodeTableFolderName.data(), CodeTableFolderName.size())).toStdString());
  AddFontsFolder(QDir(data).filePath("fonts"));
  SetHelpFolder(data);
  return layout;
}

}  // namespace tudien
