#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ModalAnswerer.h"
#include "dialogs/CdAdd.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"
#include "widgets/QDKeyboard.h"

namespace tudien {
namespace {

using test::TModalAnswerer;

QLineEdit* SongNameOf(QWidget* dialog) { return dialog->findChild<QLineEdit*>("SongName"); }

// The widgets that Tab visits, from the first one round to it again.
QList<QWidget*> TabOrder(QWidget* first) {
  QList<QWidget*> order{first};
  for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus) order << w;
  return order;
}

TEST(AddWordDialog, LaidOutAsDesigned) {
  TCDAddWordDlg dialog;
  EXPECT_EQ(dialog.objectName(), "CDAddWordDlg");
  EXPECT_EQ(dialog.windowTitle(), "Add song name");
  EXPECT_EQ(dialog.size(), QSize(255, 105));
  EXPECT_EQ(dialog.Label1->text(), "&Enter the name :");
  EXPECT_EQ(dialog.Label1->buddy(), dialog.SongName);
  EXPECT_EQ(dialog.SongName->geometry(), QRect(6, 28, 239, 23));
  EXPECT_EQ(dialog.OKBtn->text(), "&OK");
  EXPECT_TRUE(dialog.OKBtn->isDefault());
  EXPECT_EQ(dialog.CancelBtn->text(), "&Cancel");
  EXPECT_EQ(dialog.BitBtn1->geometry(), QRect(170, 70, 75, 27));
  EXPECT_EQ(TabOrder(dialog.CancelBtn), (QList<QWidget*>{dialog.CancelBtn, dialog.BitBtn1, dialog.OKBtn, dialog.SongName}));
  EXPECT_EQ(TCDAddWordDlg::Instance(), &dialog);
}

TEST(AddWordDialog, KeepsTheNameBetweenUses) {
  TQDKeyboard keyboard;
  keyboard.SetEnabled(true);
  TCDAddWordDlg dialog;
  TModalAnswerer answerer;
  // First use: the name is typed with the Vietnamese keyboard and accepted.
  answerer.Answer([](QWidget* d) {
    QTest::keyClicks(SongNameOf(d), "Vie65t");
    QTest::keyClick(SongNameOf(d), Qt::Key_Return);  // the default button
  });
  EXPECT_EQ(ExecModal(dialog), mrOk);
  EXPECT_EQ(dialog.SongName->text(), QString::fromUtf8("Việt"));
  EXPECT_EQ(dialog.SongNameBytes(), std::optional<std::string>("Vi\xAC\x74"));

  // Second use: the same name is there; Esc answers Cancel.
  QString shown;
  answerer.Answer([&shown](QWidget* d) {
    shown = SongNameOf(d)->text();
    QTest::keyClick(SongNameOf(d), Qt::Key_Escape);
  });
  EXPECT_EQ(ExecModal(dialog), mrCancel);
  EXPECT_EQ(shown, QString::fromUtf8("Việt"));

  answerer.Answer("CancelBtn");
  EXPECT_EQ(ExecModal(dialog), mrCancel);
  // The help button has no help to show and leaves the dialog open.
  answerer.Answer([](QWidget* d) {
    TModalAnswerer::Click(d, "BitBtn1");
    EXPECT_TRUE(d->isVisible());
    TModalAnswerer::Click(d, "OKBtn");
  });
  EXPECT_EQ(ExecModal(dialog), mrOk);
}

TEST(AddWordDialog, OkFollowsTheNameAtEveryKey) {
  TCDAddWordDlg dialog;
  dialog.show();
  EXPECT_EQ(dialog.focusWidget(), dialog.SongName);
  EXPECT_FALSE(dialog.OKBtn->isEnabled());
  QTest::keyClick(dialog.SongName, 'x');
  EXPECT_TRUE(dialog.OKBtn->isEnabled());
  QTest::keyClick(dialog.SongName, Qt::Key_Backspace);
  EXPECT_FALSE(dialog.OKBtn->isEnabled());
  // Enter with an empty name does not accept.
  QTest::keyClick(dialog.SongName, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  // A name the program puts there counts as well.
  dialog.SetSongNameBytes("Vi\xAC\x74");
  EXPECT_EQ(dialog.SongName->text(), QString::fromUtf8("Việt"));
  EXPECT_TRUE(dialog.OKBtn->isEnabled());
}

TEST(AddWordDialog, ActivationMakesItTopmostAndTheKeyboardOneByte) {
  TQDKeyboard keyboard;
  keyboard.SetCharSet(VniAnsi);
  TCDAddWordDlg dialog;
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(dialog.isVisible());  // made topmost without being hidden
  EXPECT_TRUE(dialog.SongName->hasFocus());

  // Every activation, not only the first showing.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  keyboard.SetCharSet(VniAnsi);
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
}

}  // namespace
}  // namespace tudien
