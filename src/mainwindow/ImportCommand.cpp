// Tools > Import dictionary file: a StarDict, dictd or TSV file becomes a new dictionary
// on the shelf, which the window then shows. The file is read and converted on a thread
// of its own; the entries are then stored on this thread, the one that uses the store,
// into the new dictionary's own object. All the while the window goes on showing its
// dictionary as it was, edit and caret included. Cancelled or failed at any point, the
// new folder goes again and nothing on screen changed.
#include "mainwindow/ImportCommand.h"
#include "mainwindow/OutsideLookup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "dialogs/Choicef.h"
#include "dialogs/MyDialog.h"
#include "formats/ImportSource.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/roder.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/BZip2Block.h"
#include "store/DictionaryRegistry.h"
#include "store/Shelf.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/VniText.h"

namespace tudien {
namespace {

namespace fs = std::filesystem;

int ProgressDelay = DefaultImportProgressDelay;
constexpr qint64 PumpInterval = 40;  // ms between two looks at the Cancel button
constexpr int BarSteps = 1000;
constexpr std::size_t ProblemsShown = 5;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// What a reading thread and the window share: how far it is, and whether to stop.
struct TAside {
  std::atomic<std::size_t> Done{0};
  std::atomic<std::size_t> Total{0};
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Finished{false};

  // As a progress callback: false once the user has cancelled.
  bool Step(std::size_t done, std::size_t total) {
    Done = done;
    Total = total;
    return !Cancel;
  }
};

// The progress of both phases in one dialog. It shows once the import has run for the
// delay; from then on the window repaints and Cancel is seen every few milliseconds.
class TImportProgress {
 public:
  explicit TImportProgress(QWidget* owner, int delay = ProgressDelay)
      : FOwner(owner), FDelay(delay) {
    FClock.start();
  }

  void Begin(const QString& label) {
    FLabel = label;
    if (FDialog) {
      FDialog->setLabelText(label);
      FDialog->setRange(0, 0);
    }
    FValue = -1;
    Step(0, 0);
  }

  // False once the user has cancelled. Looks at the dialog when the bar moves, or
  // every few milliseconds when it cannot.
  bool Step(std::size_t done, std::size_t total) {
    if (Cancelled()) return false;
    const qint64 now = FClock.elapsed();
    const int value = total > 0 ? static_cast<int>(std::min(done, total) * BarSteps / total) : 0;
    if (value == FValue && now - FLastPump < PumpInterval) return true;
    FValue = value;
    FLastPump = now;
    if (!Show(done, total)) return true;
    // Application-modal: only the dialog takes input meanwhile.
    QApplication::processEvents();
    return !Cancelled();
  }

  // Runs work on a thread of its own and returns when it has ended. Meanwhile this
  // thread keeps the window painted and the dialog alive: its Cancel reaches the work at
  // its next step. Until the dialog shows, the user's input waits; then it goes only to
  // the dialog, which is application-modal. What work throws is thrown here.
  void RunAside(const std::function<void(TAside&)>& work) {
    TAside aside;
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(static_cast<int>(PumpInterval));
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    std::thread worker([&] {
      try {
        work(aside);
      } catch (...) {
        failure = std::current_exception();
      }
      aside.Finished = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!aside.Finished) {
      if (Cancelled()) aside.Cancel = true;
      Show(aside.Done, aside.Total);
      if (!aside.Finished)
        loop.exec(Visible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    if (Cancelled()) aside.Cancel = true;
    if (failure) std::rethrow_exception(failure);
  }

  bool Cancelled() const { return FDialog && FDialog->wasCanceled(); }
  void Close() {
    if (FDialog) FDialog->hide();
  }

 private:
  // Shows the dialog once the delay has passed, with the bar at done of total; false
  // while it is not shown.
  bool Show(std::size_t done, std::size_t total) {
    if (Cancelled()) return Visible();
    if (!Visible()) {
      if (FClock.elapsed() < FDelay) return false;
      // Made only now: a progress dialog starts a timer of its own when it is made, which
      // would show it after the import of a small file had ended, in front of its summary.
      if (!FDialog) Make();
      FDialog->show();
    }
    if (total > 0) {
      if (FDialog->maximum() != BarSteps) FDialog->setRange(0, BarSteps);
      FDialog->setValue(static_cast<int>(std::min(done, total) * BarSteps / total));
    }
    return true;
  }

  bool Visible() const { return FDialog && FDialog->isVisible(); }

  void Make() {
    FDialog = std::make_unique<QProgressDialog>(FLabel, Utf8(ImportCancelCaption), 0, 0, FOwner);
    FDialog->setObjectName("ImportProgress");
    FDialog->setWindowTitle(Utf8(ImportCaption));
    FDialog->setWindowModality(Qt::ApplicationModal);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    // Shown by Step, never by the dialog's own timer, which would need the event loop.
    FDialog->setMinimumDuration(std::numeric_limits<int>::max());
  }

  QWidget* FOwner;
  QString FLabel;
  std::unique_ptr<QProgressDialog> FDialog;
  QElapsedTimer FClock;
  int FDelay;
  qint64 FLastPump = 0;
  int FValue = -1;
};

// The buffer size the new dictionary will have: longer texts are skipped while reading.
std::size_t NewBufferSize(const std::string& name) {
  return static_cast<std::size_t>(TDictionarySettings::Read(ToDigitForm(name)).BufferSize);
}

// The name the file gives its dictionary, else its file name, made a name that the
// shelf accepts and does not hold yet: characters the one-byte code lacks and numbers
// left out ("WordNet (r) 3.0 (2006)" is offered as "WordNet (r)"), a second one counted
// on in words.
std::string OfferedName(const formats::TSourceReader& reader, const QString& file) {
  for (const QString& name :
       {QString::fromUtf8(reader.SuggestedName()).simplified(), QFileInfo(file).completeBaseName().simplified()}) {
    std::string bytes;
    for (const char32_t c : name.normalized(QString::NormalizationForm_C).toUcs4())
      bytes += QStringToVni(QString::fromUcs4(&c, 1)).value_or(std::string());
    const std::string offered = ShelfNameFrom(NormalizeWordSpaces(bytes));
    if (offered.empty()) continue;
    for (const char* more : ImportNameMore) {
      const std::string candidate = more[0] ? offered + " " + more : offered;
      if (ShelfNameProblem(candidate).empty() && !fs::exists(ProgramFolder() + DictionaryFolderName(candidate)))
        return candidate;
    }
    return offered;
  }
  return {};
}

QString SkipReason(TImportSkip reason) {
  switch (reason) {
    case TImportSkip::Duplicate: return Utf8(ImportSkipDuplicate);
    case TImportSkip::TooLong: return Utf8(ImportSkipTooLong);
    case TImportSkip::BadWord: break;
  }
  return Utf8(ImportSkipBadWord);
}

void ShowImportError(const QString& file, const QString& what) {
  ShowMessageDialog(
      Utf8(ImportFailedPrefix) + "\"" + QDir::toNativeSeparators(file) + "\"" + Utf8(ImportFailedMiddle) + what,
      dkError, DialogButtons({dbOK}));
}

}  // namespace

void SetImportProgressDelay(int milliseconds) { ProgressDelay = std::max(0, milliseconds); }

void TCDDatForm::ImportDictionary1Click() {
  const QString file = QFileDialog::getOpenFileName(this, Utf8(ImportFileCaption), QString(), Utf8(ImportFileFilter));
  if (file.isEmpty()) return;
  // Its progress lets the event loop run: a lookup from outside waits for its end.
  TStoreBusy busy;
  const std::string path = QFile::encodeName(file).toStdString();
  const QString readingLabel = Utf8(ImportReadingPrefix) + QFileInfo(file).fileName() + Utf8(ImportProgressSuffix);
  std::string error;
  std::unique_ptr<formats::TSourceReader> reader;
  {
    // Opening reads a StarDict file's whole index: not on this thread either. Its
    // progress comes before the name is asked, and shows only when it is slow.
    TImportProgress opening(this, std::max(ProgressDelay, DefaultImportProgressDelay));
    opening.Begin(readingLabel);
    try {
      opening.RunAside([&](TAside&) { reader = formats::OpenSource(path, formats::FormatOfFileName(path), error); });
    } catch (const std::exception& e) {  // out of memory on a huge index, above all
      reader.reset();
      error = e.what();
    }
    opening.Close();
    if (opening.Cancelled()) return;
  }
  if (!reader) {
    ShowImportError(file, QString::fromUtf8(error));
    return;
  }
  // A name refused, or one that makes no folder, is said, and asked for again.
  std::optional<std::string> name, folder;
  for (std::string offered = OfferedName(*reader, file); !folder;) {
    name = AskNewDictionaryName(this, Utf8(ImportNameCaption), offered, TRefusedName::AskAgain);
    if (!name) return;
    QString problem;
    folder = CreateShelfDictionary(*name, problem);
    if (!folder) ShowMessageDialog(problem, dkWarning, DialogButtons({dbOK}));
    offered = *name;
  }
  const QString shownName = QuotedVni(*name);
  auto removeNew = [&] {
    std::error_code ec;
    fs::remove_all(*folder, ec);
  };

  // Reading: the open dictionary stays on screen.
  TImportProgress progress(this);
  // The texts wait, compressed, in a file of the new dictionary's folder until the store
  // takes them: memory holds a batch of the source at a time.
  formats::TFileStage stage([](std::string_view text, std::size_t) { return CompressBlock(text); },
                            [](std::string_view block, std::size_t size) {
                              std::string text;
                              if (!DecompressBlock(block, text, size, size)) throw EBZDecompressionError(-7);
                              return text;
                            });
  formats::TStagedImport prepared;
  std::vector<QString> problems;
  progress.Begin(readingLabel);
  bool read = false;
  const std::size_t bufferSize = NewBufferSize(*name);
  try {
    progress.RunAside([&](TAside& aside) {
      read = stage.Open(*folder, error) &&
             formats::StageImport(
                 *reader, bufferSize, stage, prepared, error,
                 [&](std::size_t done, std::size_t expected) { return aside.Step(done, expected); },
                 [&](const formats::TReadProblem& p) {
                   if (problems.size() < ProblemsShown)
                     problems.push_back(QString::fromUtf8(p.Place) + ": " + QString::fromUtf8(p.What));
                 },
                 true);
    });
  } catch (const std::exception& e) {  // out of memory on a huge file, above all
    read = false;
    error = e.what();
  }
  reader.reset();
  if (!read || progress.Cancelled()) {
    progress.Close();
    removeNew();
    if (!progress.Cancelled()) ShowImportError(file, QString::fromUtf8(error));
    return;
  }

  // Storing: into the new dictionary's own object. The window goes on showing its own,
  // with whatever is being edited there, until the entries are in.
  std::vector<TBlockEntry> entries;
  entries.reserve(prepared.Entries.size());
  for (const formats::TStagedEntry& e : prepared.Entries) entries.push_back({e.Word, e.TextSize, e.Block != 0});
  std::string stageProblem;
  auto blockOf = [&](std::size_t i, std::string& block) {
    const formats::TStagedEntry& e = prepared.Entries[i];
    if (stage.Read(e.Offset, e.Block, block, stageProblem)) return true;
    errno = stage.LastErrno();
    return false;
  };
  progress.Begin(Utf8(ImportStoringPrefix) + shownName + Utf8(ImportProgressSuffix));
  std::vector<TImportSkipped> skipped;
  bool stored = false;
  QString storeProblem;
  {
    std::shared_ptr<TDictionary> target = TDictionaryRegistry::Instance().Get(
        *folder, TDictionaryOptions{TDictionarySettings::Read(ToDigitForm(*name)), TOpenMode::ReadWrite});
    if (progress.Step(0, entries.size()) && target->Open()) {
      // Stopped before its commit point, the import leaves the new dictionary empty.
      try {
        stored = target->ImportBlocks(
            entries, blockOf, stage.Path(), skipped,
            [&](std::size_t done, std::size_t total) { progress.Step(done, total); },
            [&] { return !progress.Cancelled(); });
        if (!stored) storeProblem = QString::fromLocal8Bit(target->ErrorText());
      } catch (const std::exception& e) {
        // Thrown before the commit point: the new dictionary is left empty, and goes.
        stored = false;
        storeProblem = QString::fromLocal8Bit(e.what());
      }
    } else if (!progress.Cancelled()) {
      storeProblem = QString::fromLocal8Bit(target->ErrorText());
    }
    // Its files are let go before the folder may go; the window opens it afresh.
    target->Close();
  }
  progress.Close();
  if (!stored || progress.Cancelled()) {
    removeNew();
    if (!progress.Cancelled())
      ShowImportError(file, Utf8(ImportStoreFailed) + (storeProblem.isEmpty() ? QString() : "\n" + storeProblem));
    return;
  }

  // The new dictionary, shown as the shelf shows a chosen one. The user goes on from the
  // search box, with the shown word in it, as after a start: the editor that had the
  // keys was let go while the edit was settled.
  SwitchToDictionary(*name);
  FReady = false;
  Edit1->setText(Panel4->text());
  FReady = true;
  Edit1->selectAll();
  Edit1->setFocus();

  for (const TImportSkipped& s : skipped)
    if (problems.size() < ProblemsShown)
      problems.push_back(QString::fromUtf8(prepared.PlaceOf(prepared.Entries[s.Entry])) + ": " + SkipReason(s.Reason));
  const std::size_t skippedCount = prepared.Skipped + skipped.size();
  const std::size_t imported = entries.size() - skipped.size();
  // One arg call: a '%' in the file's name is no place holder.
  QString summary = Utf8(ImportDoneText)
                        .arg(QString::number(imported) + (imported == 1 ? " entry" : " entries"),
                             QFileInfo(file).fileName(), shownName, QString::number(prepared.Merged),
                             QString::number(skippedCount), QString::number(prepared.Resources));
  if (!problems.empty()) {
    QStringList lines(problems.begin(), problems.end());
    if (skippedCount > problems.size()) lines << Utf8(ImportMoreProblems);
    summary += "\n\n" + lines.join('\n');
  }
  ShowMessageDialog(summary, dkInformation, DialogButtons({dbOK}));
}

}  // namespace tudien
