#include "dialogs/WordsPatternf.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <functional>

#include "dialogs/CreateDicf.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/MyDialog.h"
#include "search/SearchScan.h"
#include "store/dictools.h"
#include "widgets/ScreenFit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {

namespace {

constexpr int MaxPatternLength = 255;  // a word is at most 255 bytes
constexpr int ListHeight = 189;
constexpr int ProgressHeight = 20;
constexpr int IndexProgressHeight = 16;
constexpr int NoticeHeight = 40;  // three lines of the notice
constexpr int ListTop = 96;

QPointer<TWordsPattern>& Instance() {
  static QPointer<TWordsPattern> instance;
  return instance;
}

int& YieldInterval() {
  static int interval = 10;
  return interval;
}

// Yields on time: the scan asks every so many entries whether to go on, and the clock
// says whether the interval has passed since the last yield.
class TYieldClock {
 public:
  TYieldClock(int interval, std::function<bool(int)> yield) : FInterval(interval), FYield(std::move(yield)) {
    FTimer.start();
  }
  // False when the scan is to stop.
  bool Step(int reached) {
    if (FTimer.elapsed() < FInterval) return true;
    const bool go = FYield(reached);
    FTimer.restart();
    return go;
  }

 private:
  const int FInterval;
  const std::function<bool(int)> FYield;
  QElapsedTimer FTimer;
};

}  // namespace

// ---- The window ----

TWordsPattern* TWordsPattern::Current() { return Instance(); }

TWordsPattern* TWordsPattern::Open(QWidget* owner) {
  if (TWordsPattern* open = Instance()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new TWordsPattern(owner);
  Instance() = window;
  // Beside the main window, so that the entries it selects stay in sight.
  ShowBeside(window, owner);
  // Without a window manager nothing else gives a new window the keyboard.
  window->raise();
  window->activateWindow();
  return window;
}

void TWordsPattern::CloseCurrent() {
  if (TWordsPattern* open = Instance()) open->close();
}

void TWordsPattern::SetYieldInterval(int milliseconds) { YieldInterval() = std::max(0, milliseconds); }

TWordsPattern::TWordsPattern(QWidget* owner) : QDialog(owner) {
  setObjectName("WordsPattern");
  setAttribute(Qt::WA_DeleteOnClose);
  // A window of its own, not a tool window: a tool window leaves the keyboard's shortcuts
  // to its owner, so that Alt+D or Delete typed here would act on the main window.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(PatternCaption);
  setModal(false);
  QFont f = font();
  f.setFamilies({ShelfFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(267, 293);
  move(263, 114);

  GroupBox1 = new QGroupBox(MatchStringCaption, this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(6, 6, 168, 83);
  RadioButton1 = new QRadioButton(SearchInEntryCaption, GroupBox1);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setGeometry(10, 44, 113, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(SearchInDataCaption, GroupBox1);
  RadioButton2->setObjectName("RadioButton2");
  RadioButton2->setGeometry(10, 61, 113, 17);
  IgnoreMarks = new QCheckBox(IgnoreMarksCaption, this);
  IgnoreMarks->setObjectName("IgnoreMarks");
  {
    // As wide as its text needs in the font at hand, over the buttons and clear of the
    // group box; the window widens when even that is not enough.
    const QSize wanted = IgnoreMarks->sizeHint();
    const int left = std::max(GroupBox1->geometry().right() + 4, width() - 2 - wanted.width());
    IgnoreMarks->setGeometry(left, 9, wanted.width(), std::max(17, wanted.height()));
    if (IgnoreMarks->geometry().right() + 3 > width()) setFixedSize(IgnoreMarks->geometry().right() + 3, height());
  }

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(15, 24, 150, 23);
  Edit1->setMaxLength(MaxPatternLength);
  RestrictToVni(Edit1);
  connect(Edit1, &QLineEdit::textChanged, this, &TWordsPattern::Edit1Change);

  BitBtn1 = new QPushButton(SearchCaption, this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(187, 33, 75, 26);
  BitBtn1->setDefault(true);
  BitBtn1->setEnabled(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TWordsPattern::BitBtn1Click);

  StopButton = new QPushButton(StopCaption, this);
  StopButton->setObjectName("StopButton");
  StopButton->setGeometry(187, 33, 75, 26);
  StopButton->setAutoDefault(false);
  StopButton->hide();
  connect(StopButton, &QPushButton::clicked, this, &TWordsPattern::StopScan);

  BitBtn2 = new QPushButton(CloseCaption, this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(187, 65, 75, 25);
  BitBtn2->setAutoDefault(false);
  connect(BitBtn2, &QPushButton::clicked, this, &TWordsPattern::BitBtn2Click);

  SelectWordList = new TVirtualListBox(this);
  SelectWordList->setObjectName("SelectWordList");
  SelectWordList->setGeometry(6, 96, 255, ListHeight);
  SelectWordList->SetRowHeight(15);
  SelectWordList->OnGetItem = [this](int row) {
    if (row < 0 || row >= ResultCount()) return QString();
    const char* word = ReadWord(FResults[static_cast<std::size_t>(row)]);
    return word ? VniToQString(word) : QString();
  };
  SelectWordList->OnClick = [this] { SelectWordListClick(); };

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setGeometry(6, 96 + ListHeight - ProgressHeight, 255, ProgressHeight);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();

  IndexProgress = new QProgressBar(this);
  IndexProgress->setObjectName("IndexProgress");
  IndexProgress->setFormat(IndexProgressFormat);
  IndexProgress->setAlignment(Qt::AlignCenter);
  IndexProgress->hide();
  IndexNotice = new QLabel(this);
  IndexNotice->setObjectName("IndexNotice");
  IndexNotice->setWordWrap(true);
  IndexNotice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  IndexNotice->hide();
  LayOutBottom();

  setTabOrder(Edit1, RadioButton1);
  setTabOrder(RadioButton1, IgnoreMarks);
  Edit1->setFocus();
  // A click anywhere on the window asks for the keyboard: without a window manager
  // nothing else would give it.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TWordsPattern::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && !isActiveWindow()) {
    raise();
    activateWindow();
  }
  return QDialog::eventFilter(watched, event);
}

TWordsPattern::~TWordsPattern() {
  if (FScan) FScan->Stop = FScan->Gone = true;
  if (Instance() == this) Instance() = nullptr;
}

void TWordsPattern::FormActivate() {
  UseOneByteKeyboard();
  Edit1->setFocus();
}

void TWordsPattern::Edit1Change() { BitBtn1->setEnabled(!Edit1->text().isEmpty()); }

void TWordsPattern::BitBtn1Click() {
  if (FScan || Edit1->text().isEmpty()) return;
  const std::optional<std::string> pattern = QStringToVni(Edit1->text());
  if (!pattern) return;
  if (OnBeforeSearch) {
    QPointer<TWordsPattern> alive(this);
    OnBeforeSearch();
    if (!alive || FClosed || FScan) return;
  }
  const bool loose = IgnoreMarks->isChecked();
  const bool inData = RadioButton2->isChecked();
  FResults.clear();
  SelectWordList->SetItemCount(0);
  ShowFoundCount();
  FByIndex = false;
  auto state = std::make_shared<TScanState>();
  if (TIndexSearchStep step = inData && OnIndexSearch ? OnIndexSearch(*pattern, loose) : TIndexSearchStep()) {
    FByIndex = true;
    FScan = state;
    ShowScanning(true);
    ProgressBar->setRange(0, 0);
    TIndexSlice slice;
    while (!state->Stop) {
      slice = step(FResults);
      ShowFound();
      if (slice.Total > 0) {
        ProgressBar->setRange(0, slice.Total);
        ProgressBar->setValue(slice.Done);
      }
      if (slice.Finished || slice.Failed) break;
      QApplication::processEvents();
      // The window may be closed, even gone, by now: only the state may be looked at.
    }
    if (state->Gone) return;
    FScan.reset();
    ShowScanning(false);
    if (slice.Finished && FResults.empty()) ShowMessageDialog(NoMoreMatchesText, dkInformation, DialogButtons({dbOK}));
    return;
  }
  FScan = state;
  ShowScanning(true);

  search::TSearchHooks hooks;
  hooks.Begin = [this](int first, int last) {
    ProgressBar->setRange(0, std::max(0, last - first + 1));
    ProgressBar->setValue(0);
    FScanFirst = first;
  };
  hooks.Match = [this](int index) { FResults.push_back(index); };
  TDictionary* dict = CurrentDictionary();
  TYieldClock clock(YieldInterval(), [this, state, dict](int reached) {
    if (state->Stop) return false;
    ShowFound();
    ProgressBar->setValue(reached - FScanFirst);
    QApplication::processEvents();
    // The window may be closed, even gone, by now: only the state may be looked at. A
    // dictionary closed meanwhile would open again at the scan's next read: it ends.
    return !state->Stop && CurrentDictionary() == dict;
  });
  hooks.Continue = [&clock](int reached) { return clock.Step(reached); };
  // A text is a decompression: the clock is looked at after each. Words are cheap, and
  // read at the scan's own pace, but for a yield after every one.
  hooks.ContinueEvery = inData || YieldInterval() == 0 ? 1 : 0;
  const bool finished = !dict    ? true
                        : inData ? search::ScanTexts(*dict, dict->Settings(), *pattern, loose, hooks)
                                 : search::ScanWords(*dict, *pattern, loose, hooks);
  if (state->Gone) return;
  FScan.reset();
  ShowFound();
  ShowScanning(false);
  if (finished && FResults.empty()) ShowMessageDialog(NoMoreMatchesText, dkInformation, DialogButtons({dbOK}));
}

void TWordsPattern::ShowFound() {
  SelectWordList->GrowItemCount(ResultCount());
  ShowFoundCount();
}

// How many the list holds, in the title, where it takes no room from the results.
void TWordsPattern::ShowFoundCount() {
  const int count = ResultCount();
  setWindowTitle(count == 0 ? QString(PatternCaption)
                            : QString(PatternFoundFormat).arg(PatternCaption).arg(count));
}

void TWordsPattern::ShowScanning(bool scanning) {
  BitBtn1->setVisible(!scanning);
  StopButton->setVisible(scanning);
  ProgressBar->setVisible(scanning);
  FScanShown = scanning;
  LayOutBottom();
  if (!scanning && StopButton->hasFocus()) Edit1->setFocus();
}

void TWordsPattern::LayOutBottom() {
  int bottom = ListTop + ListHeight;
  if (FScanShown) {
    ProgressBar->setGeometry(6, bottom - ProgressHeight, 255, ProgressHeight);
    bottom -= ProgressHeight + 2;
  }
  if (!IndexProgress->isHidden()) {
    IndexProgress->setGeometry(6, bottom - IndexProgressHeight, 255, IndexProgressHeight);
    bottom -= IndexProgressHeight + 2;
  }
  if (!IndexNotice->isHidden()) {
    IndexNotice->setGeometry(6, bottom - NoticeHeight, 255, NoticeHeight);
    bottom -= NoticeHeight + 2;
  }
  SelectWordList->setGeometry(6, ListTop, 255, bottom - ListTop);
}

void TWordsPattern::ShowIndexProgress(int done, int total) {
  const bool shown = total > 0;
  if (shown) {
    IndexProgress->setRange(0, total);
    IndexProgress->setValue(std::clamp(done, 0, total));
  }
  if (shown == !IndexProgress->isHidden()) return;
  IndexProgress->setHidden(!shown);
  LayOutBottom();
}

void TWordsPattern::ShowIndexNotice(const QString& notice) {
  IndexNotice->setText(notice);
  if (notice.isEmpty() == IndexNotice->isHidden()) return;
  IndexNotice->setHidden(notice.isEmpty());
  LayOutBottom();
}

void TWordsPattern::StopScan() {
  if (FScan) FScan->Stop = true;
}

void TWordsPattern::DictionaryChanged() {
  StopScan();
  FResults.clear();
  SelectWordList->SetItemCount(0);
  ShowFoundCount();
}

void TWordsPattern::BitBtn2Click() { close(); }

void TWordsPattern::SelectWordListClick() {
  const int row = SelectWordList->ItemIndex();
  if (row < 0 || row >= ResultCount() || !OnSelectEntry) return;
  OnSelectEntry(FResults[static_cast<std::size_t>(row)]);
}

void TWordsPattern::reject() { close(); }

void TWordsPattern::closeEvent(QCloseEvent* event) {
  if (FScan) FScan->Stop = FScan->Gone = true;
  if (Instance() == this) Instance() = nullptr;
  QWidget::closeEvent(event);  // not QDialog's, which would reject and so close again
  if (!FClosed) {
    FClosed = true;
    if (OnClosed) OnClosed();
  }
  event->accept();
}

void TWordsPattern::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TWordsPattern::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

}  // namespace tudien
