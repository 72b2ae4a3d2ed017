/*
 * Tests the change-password dialog and the password prompt against a dictionary that the
 * DictionaryTest fixture provides. Passwords are stored with WritePassword and compared in the
 * one-byte form that QStringToVni gives. The PasswordDialog fixture builds a fresh TPasswordDlg
 * and activates it, Type fills all three edits, and OkEnabled reads the OK button after the dialog
 * has reacted to the text. The prompt tests and the show test run exec through TModalAnswerer. Its
 * callback runs while the dialog is on screen, checks it, and ends it with a button click.
 */
#include <QFontMetrics>
#include <QLineEdit>

#include "DialogTestUtil.h"
#include "ModalAnswerer.h"
#include "dialogs/PasswordPromptf.h"
#include "dialogs/Passwordf.h"
#include "store/codepw.h"
#include "store/dictools.h"
#include "widgets/VniText.h"

namespace tudien {
namespace {

using test::DictionaryTest;
using test::TModalAnswerer;

// Turns typed Unicode text into the bytes that the password store keeps and compares; the tests
// pass it only Vietnamese and ASCII text.
std::string Vni(const QString& text) { return QStringToVni(text).value(); }

class PasswordDialog : public DictionaryTest {
 protected:
  // The dialog as the user meets it: activated, then typed into.
  void Open() {
    // Replacing the dialog lets a test open it again after changing the stored password, so the
    // new dialog reads the new state (see EmptyNewPasswordRemovesIt).
    Dialog = std::make_unique<TPasswordDlg>();
    // Applies the enabling rules the way showing the dialog does (see
    // ShowingAppliesTheRuleBeforeTheUserTypes); without this call the tests would see the edits
    // before those rules ran.
    Dialog->FormActivate();
  }
  void Type(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
    // All three edits are set every time, empty ones too, so each case starts from its own text
    // and not from the previous case's.
    Dialog->OldPassword->setText(oldPassword);
    Dialog->NewPassword->setText(newPassword);
    Dialog->ConfirmNewPassword->setText(confirmation);
  }
  bool OkEnabled() const { return Dialog->BtnOK->isEnabled(); }

  std::unique_ptr<TPasswordDlg> Dialog;
};

// The label must hold the whole text, wrapped. The dialog grows past its base size of 265 by 97
// (see LaidOutWithAHiddenEdit) only when needed: taller when the text wraps to more lines, and
// wider only when one word is too long to wrap.
TEST(PasswordPromptText, ShowsWholeWrappedOrWidened) {
  const struct {
    const char* Case;
    QString Name;
    bool Wider, Taller;
  } cases[] = {{"short", "Poetry", false, false},
               {"long, with spaces", QString::fromUtf8("Từ điển Tiếng Việt của thư viện trường đại học"), false, true},
               {"one long word", QString::fromUtf8("TừđiểnTiếngViệt").repeated(4), true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TPasswordPrompt prompt;
    // As the main window fills it.
    const QString text = "&Enter the password for " + c.Name + " dictionary :";
    prompt.Label1->setText(text);
    TModalAnswerer answerer;
    answerer.Answer([&](QWidget* d) {
      const QRect label = prompt.Label1->geometry();
      // A box of the label's width with a height of 1000 lets the text wrap freely, so the result
      // gives the height the wrapped text needs; TextShowMnemonic leaves out the ampersand, as the
      // label draws it.
      const QRect needed = QFontMetrics(prompt.Label1->font())
                               .boundingRect(QRect(0, 0, label.width(), 1000), Qt::TextWordWrap | Qt::TextShowMnemonic,
                                             text);
      EXPECT_LE(needed.width(), label.width());
      EXPECT_LE(needed.height(), label.height());
      EXPECT_TRUE(d->rect().contains(label));
      EXPECT_LT(label.bottom(), prompt.Password->y());
      EXPECT_LT(prompt.Password->geometry().bottom(), prompt.BitBtn1->y());
      EXPECT_TRUE(d->rect().contains(prompt.BitBtn2->geometry()));
      EXPECT_EQ(d->width() > 265, c.Wider);
      EXPECT_EQ(d->height() > 97, c.Taller);
      // Ending with BitBtn2 makes exec return Rejected, which is checked after the callback.
      TModalAnswerer::Click(d, "BitBtn2");
    });
    EXPECT_EQ(prompt.exec(), QDialog::Rejected);
  }
}

TEST_F(PasswordDialog, LaidOutWithHiddenEdits) {
  Open();
  EXPECT_EQ(Dialog->windowTitle(), "Change Dictionary Password");
  // The given places, moved right only as far as a wide substitute font needs.
  const int shift = Dialog->OldPassword->x() - 125;
  EXPECT_GE(shift, 0);
  EXPECT_EQ(Dialog->size(), QSize(354 + shift, 96));
  EXPECT_EQ(Dialog->NewPassword->geometry(), QRect(125 + shift, 40, 121, 21));
  EXPECT_EQ(Dialog->BtnCancel->geometry(), QRect(270 + shift, 42, 75, 25));
  for (QLabel* label : {Dialog->Label1, Dialog->Label2, Dialog->Label3}) {
    EXPECT_LT(label->geometry().right(), Dialog->OldPassword->x()) << label->text().toStdString();
    // The mnemonic ampersand is not drawn, so the width is measured on the text without it.
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text().remove('&')));
  }
  for (QLineEdit* edit : {Dialog->OldPassword, Dialog->NewPassword, Dialog->ConfirmNewPassword})
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
  EXPECT_EQ(Dialog->Label2->buddy(), Dialog->NewPassword);
  EXPECT_EQ(Dialog->Label3->text(), "Con&firm new password:");
}

TEST_F(PasswordDialog, WithoutPasswordTheOldLineIsOffAndOkFollowsTheConfirmation) {
  Open();
  EXPECT_FALSE(Dialog->OldPassword->isEnabled());
  EXPECT_FALSE(Dialog->Label1->isEnabled());
  // With no stored password and both new lines empty, PasswordToStore gives NoPasswordMarker
  // rather than an empty password.
  EXPECT_TRUE(OkEnabled());  // two empty new passwords are equal
  EXPECT_EQ(Dialog->PasswordToStore(), NoPasswordMarker);

  struct {
    const char* New;
    const char* Confirm;
    bool Ok;
  } cases[] = {{"hoa sen", "", false}, {"hoa sen", "hoa se", false}, {"hoa sen", "hoa sen", true},
               {"hoa sen", "HOA SEN", true},  // the collation compare ignores case
               {"", "x", false}};
  // The old line stays empty here. OK follows only whether the new password and its confirmation
  // match: case is ignored, but a missing letter or an empty new line against a typed confirmation
  // blocks it.
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.New) + " / " + c.Confirm);
    Type("", c.New, c.Confirm);
    EXPECT_EQ(OkEnabled(), c.Ok);
  }
}

TEST_F(PasswordDialog, WithPasswordOkWaitsForTheExactOldBytes) {
  ASSERT_TRUE(WritePassword("Secret"));
  Open();
  EXPECT_TRUE(Dialog->OldPassword->isEnabled());
  EXPECT_TRUE(Dialog->Label1->isEnabled());
  EXPECT_FALSE(OkEnabled());

  // Proves the collation would accept the lowercase form, so a refusal below comes from the byte
  // compare of the old password and not from the collation.
  ASSERT_TRUE(TextsEqual("secret", "Secret"));  // the collation would take it
  struct {
    const char* Old;
    bool Ok;
  } cases[] = {{"secret", false}, {"SECRET", false}, {"Secre", false}, {"Secret ", false}, {"Secret", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Old);
    Type(c.Old, "new", "new");
    EXPECT_EQ(OkEnabled(), c.Ok);
  }
  // A right old password is not enough when the confirmation differs from the new one.
  Type("Secret", "new", "old");
  EXPECT_FALSE(OkEnabled());
}

TEST_F(PasswordDialog, VietnameseOldPasswordIsComparedInTheOneByteCode) {
  const QString password = QString::fromUtf8("Mật khẩu");
  ASSERT_TRUE(WritePassword(Vni(password)));
  Open();
  Type(password, "", "");
  EXPECT_TRUE(OkEnabled());
  // The same letters typed decomposed are the same bytes.
  Type(password.normalized(QString::NormalizationForm_D), "", "");
  EXPECT_TRUE(OkEnabled());
  Type(QString::fromUtf8("Mất khẩu"), "", "");
  EXPECT_FALSE(OkEnabled());
}

TEST_F(PasswordDialog, EmptyNewPasswordRemovesIt) {
  ASSERT_TRUE(WritePassword("Secret"));
  Open();
  Type("Secret", "", "");
  ASSERT_TRUE(OkEnabled());
  // Storing what the dialog hands back for an empty new password clears the password, and the
  // dialog reopened afterwards disables the old line.
  ASSERT_TRUE(WritePassword(Dialog->PasswordToStore()));
  EXPECT_FALSE(HasPassword());
  Open();
  EXPECT_FALSE(Dialog->OldPassword->isEnabled());
}

TEST_F(PasswordDialog, NewPasswordIsHandedOverInTheOneByteCode) {
  Open();
  const QString password = QString::fromUtf8("Đường thơ");
  Type("", password, password);
  ASSERT_TRUE(OkEnabled());
  // NewPasswordBytes gives the one-byte form, and that form survives a write and read of the
  // stored password.
  EXPECT_EQ(Dialog->NewPasswordBytes(), Vni(password));
  ASSERT_TRUE(WritePassword(Dialog->PasswordToStore()));
  EXPECT_STREQ(ReadPassword(), Vni(password).c_str());
}

TEST_F(PasswordDialog, NewPasswordStopsAtWhatTheSlotHolds) {
  Open();
  Type("", QString(25, 'p'), QString(25, 'p'));
  // Of 25 typed characters only the first 19 bytes are kept; that length still passes the
  // confirmation check and WritePassword.
  EXPECT_EQ(Dialog->NewPasswordBytes(), std::string(19, 'p'));
  ASSERT_TRUE(OkEnabled());
  EXPECT_TRUE(WritePassword(Dialog->PasswordToStore()));
}

TEST_F(PasswordDialog, CharacterTheCodeCannotHoldIsRefused) {
  Open();
  Dialog->NewPassword->setFocus();
  Dialog->NewPassword->insert("ab");
  // A Cyrillic letter has no form in the one-byte code, so the edit refuses it and keeps "ab"; the
  // edit gets focus first so insert acts as typing would.
  Dialog->NewPassword->insert(QString::fromUtf8("я"));
  EXPECT_EQ(Dialog->NewPassword->text(), "ab");
}

TEST_F(PasswordDialog, ShowingAppliesTheRuleBeforeTheUserTypes) {
  ASSERT_TRUE(WritePassword("Secret"));
  // Here the dialog is not activated by hand: only exec shows it, and the callback checks that the
  // old line and OK are already in their stored-password state.
  TPasswordDlg dialog;
  TModalAnswerer answerer;
  answerer.Answer([](QWidget* d) {
    auto* dlg = static_cast<TPasswordDlg*>(d);
    EXPECT_TRUE(dlg->OldPassword->isEnabled());
    EXPECT_FALSE(dlg->BtnOK->isEnabled());
    dlg->OldPassword->setText("Secret");
    dlg->NewPassword->setText("abc");
    dlg->ConfirmNewPassword->setText("abc");
    ASSERT_TRUE(dlg->BtnOK->isEnabled());
    dlg->BtnOK->click();
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.PasswordToStore(), "abc");
}

// ---- The prompt ----

class PasswordPrompt : public DictionaryTest {};

TEST_F(PasswordPrompt, LaidOutWithAHiddenEdit) {
  TPasswordPrompt prompt;
  EXPECT_EQ(prompt.windowTitle(), "Password required!");
  // The base size that the wrapping test measures growth against.
  EXPECT_EQ(prompt.size(), QSize(265, 97));
  EXPECT_EQ(prompt.Label1->text(), "&Password:");
  EXPECT_EQ(prompt.Label1->buddy(), prompt.Password);
  EXPECT_EQ(prompt.Password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(prompt.Password->geometry(), QRect(10, 28, 247, 23));
}

// Unlike the old-password check in the change dialog, the prompt ignores case but not tone marks,
// and it rejects an empty entry.
TEST_F(PasswordPrompt, TypedTextIsCheckedByTheCollationCompare) {
  ASSERT_TRUE(WritePassword(Vni(QString::fromUtf8("Hoa Sen"))));
  TPasswordPrompt prompt;
  struct {
    const char* Typed;
    bool Accepted;
  } cases[] = {{"Hoa Sen", true}, {"hoa sen", true}, {"HOA SEN", true}, {"Hoa Se", false}, {"Hoa Sến", false}, {"", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    prompt.Password->setText(QString::fromUtf8(c.Typed));
    EXPECT_EQ(prompt.PasswordAccepted(), c.Accepted);
  }
}

TEST_F(PasswordPrompt, AnsweredAsTheOpenSequenceUsesIt) {
  ASSERT_TRUE(WritePassword("Secret"));
  struct {
    const char* Button;
    int Result;
  } cases[] = {{"BitBtn1", QDialog::Accepted}, {"BitBtn2", QDialog::Rejected}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Button);
    TPasswordPrompt prompt;
    prompt.Label1->setText("&Enter the password for test dictionary :");
    TModalAnswerer answerer;
    answerer.Answer([&](QWidget* d) {
      static_cast<TPasswordPrompt*>(d)->Password->setText("secret");
      TModalAnswerer::Click(d, c.Button);
    });
    EXPECT_EQ(prompt.exec(), c.Result);
    // PasswordAccepted looks at the typed text whichever button ended the dialog, so it is true
    // after Cancel too. LastText shows the label text as the main window sets it.
    EXPECT_TRUE(prompt.PasswordAccepted());
    EXPECT_EQ(answerer.LastText(), "&Enter the password for test dictionary :");
  }
}

}  // namespace
}  // namespace tudien
