// The job's events arrive on the worker thread and are posted to the window's thread, where the
// rows and texts they touch are looked up; files given to the queue are opened by helper
// processes. So the window's thread never waits for the worker or for a PDF file, and the worker
// never touches a widget.
#include "quillon/app/CQuillonDlg.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "common/format.h"
#include "common/paths.h"
#include "folium/folium.h"
#include "platform/message_box.h"
#include "platform/shared_file.h"
#include "platform/utf.h"
#include "quillon/app/CAboutDlg.h"
#include "quillon/app/CDlgPassword.h"
#include "quillon/app/EnterKey.h"
#include "quillon/app/FileFilter.h"
#include "quillon/app/JobEvent.h"
#include "quillon/app/OcrText.h"
#include "quillon/app/OpenFileDialog.h"
#include "quillon/app/PageRangeText.h"
#include "quillon/app/PathText.h"
#include "quillon/app/QtMessageBox.h"
#include "quillon/app/QueueListStyle.h"
#include "quillon/app/ResText.h"
#include "quillon/app/TextFormat.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/app/settings/CDlgSetting.h"
#include "quillon/services/ConfigFile.h"
#include "quillon/services/ConfigFileFormat.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/DlgTemplate.h"
#include "quillon/skin/SkinToolTip.h"

namespace mb = platform::mb;

namespace {

constexpr std::size_t kPathUnits = kMaxPath;  // a queued path, terminator included
constexpr int kRangeColumn = 3;
// The item data of a row whose file is still opening: the file's id with this bit, never a queue
// index.
constexpr std::uintptr_t kOpeningRowTag = std::uintptr_t{1} << (sizeof(std::uintptr_t) * 8 - 1);

bool isOpeningRow(std::uintptr_t data) { return (data & kOpeningRowTag) != 0; }

std::u16string programFolder() {
  char16_t folder[kMaxPath] = {};
  if (GetProgramFolder(folder) <= 0) return {};
  return folder;
}

// Column 0 shows the part of the path after its last separator.
QString fileNameOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u'/');
  return QString::fromStdU16String(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

// The size text of column 1; empty when the file cannot be opened for reading.
QString fileSizeText(const std::u16string& path) {
  platform::File file;
  if (file.Open(path, platform::FileAccess::Read, platform::ShareMode::SharedRead,
                platform::Disposition::OpenExisting) != platform::OpenStatus::Ok) {
    return {};
  }
  const std::int64_t size = file.Size();
  if (size < 0) return {};
  char16_t text[130] = {};
  FormatFileSize(text, static_cast<std::uint64_t>(size));
  return QString::fromUtf16(text);
}

// The local files and folders of a drag; other URLs (web addresses) are not for the queue.
QStringList localPathsOf(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
  }
  return paths;
}

std::int32_t readSetting(std::uint32_t id, std::int32_t fallback) {
  std::int32_t value = fallback;
  ConfigFile::ReadRecord(ConfigFile::ProcessPath(), id, &value, sizeof value);
  return value;
}

}  // namespace

CQuillonDlg::CQuillonDlg(QWidget* pParent)
    : vel_SkinDlg(skin::IDD_QUILLON_DIALOG, pParent),
      m_hIcon(QStringLiteral(":/quillon/quillon.png")) {
  m_fontList = QFont(QStringLiteral("Tahoma"));
  m_fontList.setPixelSize(11);
  m_fontList.setWeight(QFont::Normal);
  BindControl(res::kCtlQueue, &m_list);
  BindControl(res::kCtlHelp, &m_btnHelp);
  BindControl(res::kCtlMinimize, &m_btnMin);
  BindControl(res::kCtlClose, &m_btnClose);
  BindControl(res::kCtlAdd, &m_btnAdd);
  BindControl(res::kCtlConvert, &m_btnConvert);
  BindControl(res::kCtlRemove, &m_btnRemove);
  BindControl(res::kCtlEmpty, &m_btnEmpty);
  BindControl(res::kCtlSetting, &m_btnSetting);
  BindControl(res::kCtlService, &m_btnService);
  m_pPasswords = std::make_shared<ItemPasswords>();
  m_job.SetDocumentOpener(DocumentOpenerFor(m_pPasswords));
  setAcceptDrops(true);
  m_pOpeningTimer = new QTimer(this);
  m_pOpeningTimer->setInterval(250);
  connect(m_pOpeningTimer, &QTimer::timeout, this, [this] { showOpeningRows(); });
  m_pRangeEditor = std::make_unique<RangeCellEditor>(
      m_list, kRangeColumn,
      [this](int row, const QString& text) { return SetRowRange(row, text); });
  // Delete in the list is the remove button, as in a list of files.
  connect(&m_list, &vel_SkinList::keyDown, this, [this](int vk) {
    if (vk == skin::VK_DELETE) OnRemove();
  });
  connect(&m_list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int column) {
            if (column == kRangeColumn) EditRowRange(m_list.indexOfTopLevelItem(item));
          });
}

CQuillonDlg::~CQuillonDlg() {
  // Helpers still opening files are ended, not waited for.
  m_pOpener.reset();
  WaitForJobEnd();
  destroyProgressDialog();
  DestroyWindow();
}

int CQuillonDlg::LoadSkin() {
  ResourceClient::QueryText(res::kTextFileFilter, m_szFilter, kMaxPath);
  m_imgBack.Attach(LoadSkinBitmap(res::kBmpMainWindow));
  AttachButtonStrip(m_btnHelp, res::kBmpHelp);
  AttachButtonStrip(m_btnMin, res::kBmpMinimize);
  AttachButtonStrip(m_btnClose, res::kBmpClose);
  AttachButtonStrip(m_btnAdd, res::kBmpAdd);
  AttachButtonStrip(m_btnConvert, res::kBmpConvert);
  AttachButtonStrip(m_btnRemove, res::kBmpRemove);
  AttachButtonStrip(m_btnEmpty, res::kBmpEmpty);
  AttachButtonStrip(m_btnSetting, res::kBmpSetting);
  AttachButtonStrip(m_btnService, res::kBmpService);
  return 0;
}

int CQuillonDlg::FreeSkin() {
  FreeSkinBitmap(m_imgBack);
  for (vel_SkinBtn* b :
       {static_cast<vel_SkinBtn*>(&m_btnHelp), static_cast<vel_SkinBtn*>(&m_btnMin),
        static_cast<vel_SkinBtn*>(&m_btnClose), &m_btnAdd, &m_btnConvert, &m_btnRemove, &m_btnEmpty,
        &m_btnSetting, &m_btnService}) {
    FreeSkinBitmap(b->m_img);
  }
  return 0;
}

int CQuillonDlg::LayoutControls() {
  const int w = width();
  m_btnHelp.move(w - 95, 0);
  m_btnMin.move(w - 66, 0);
  m_btnClose.move(w - 37, 0);
  m_btnAdd.move(10, 40);
  m_btnConvert.move(145, 40);
  m_btnRemove.move(305, 85);
  m_btnEmpty.move(385, 85);
  m_btnSetting.move(465, 85);
  m_btnService.move(545, 85);
  m_list.setGeometry(12, 152, 692, 286);
  return 1;
}

bool CQuillonDlg::OnInitDialog() {
  vel_SkinDlg::OnInitDialog();
  // Caption buttons never keep the focus a click would give: they leave it where it was when
  // clicked. Tab still reaches them, last in the window's order, so that the keyboard alone can
  // close the window; the first focus after start goes to a button of the window's own.
  for (vel_SkinSysBtn* b : {&m_btnHelp, &m_btnMin, &m_btnClose}) b->setFocusPolicy(Qt::TabFocus);
  // The frameless window has no system menu of the window system: the about entry lives in the
  // menu that the caption band's right click and Alt+Space open (showSystemMenu).
  setWindowIcon(m_hIcon);
  setWindowTitle(ResQText(res::kTextMainTitle, kMaxPath));
  initList();
  const std::pair<int, std::int32_t> tips[] = {
      {res::kCtlHelp, res::kTipHelp},       {res::kCtlMinimize, res::kTipMinimize},
      {res::kCtlClose, res::kTipClose},     {res::kCtlAdd, res::kTipAdd},
      {res::kCtlConvert, res::kTipConvert}, {res::kCtlRemove, res::kTipRemove},
      {res::kCtlEmpty, res::kTipEmpty},     {res::kCtlSetting, res::kTipSetting},
      {res::kCtlService, res::kTipService}};
  for (auto [id, textId] : tips) {
    const std::u16string text = ResText(textId, kMaxPath);
    skin::AddToolTip(this, text.c_str(), id);
  }
  // The background version check, once the window is complete: a newer major version is fetched
  // at once, a newer minor one after the question (asked on this thread).
  const _stKernelHead* kernel = ResourceClient::KernelData();
  m_verChecker = std::make_unique<UpdateCheck>(this);
  m_verChecker->start(ResourceClient::BuildWebAddress(res::kAddrVersionCheck),
                      kernel != nullptr ? kernel->stVerInfo.nAppVer : 0);
  // Files named on the command line are queued once the window runs, so that a password question
  // stands over a window that is already shown.
  if (!m_lstStartFiles.isEmpty()) {
    QTimer::singleShot(0, this, [this] { AddFiles(std::exchange(m_lstStartFiles, {})); });
  }
  return true;
}

void CQuillonDlg::initList() {
  m_list.InitSkin(&kQueueListStyle);
  m_list.m_pHeader->m_hFont = m_fontList;
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.setAccessibleName(QStringLiteral("转换队列"));
  const std::u16string titles = ResText(res::kTextColumnTitles, 1024);
  const int widths[] = {300, 80, 80, 80, 160};
  int column = 0;
  std::size_t start = 0;
  for (std::size_t lf = titles.find(u'\n'); lf != std::u16string::npos && column < 5;
       start = lf + 1, lf = titles.find(u'\n', start), ++column) {
    m_list.InsertColumn(column, QString::fromStdU16String(titles.substr(start, lf - start)),
                        column == 0 ? LVCFMT_LEFT : LVCFMT_CENTER, widths[column]);
  }
}

bool CQuillonDlg::OnCommand(int id, int code, QWidget* sender) {
  switch (id) {
    case res::kCtlAdd: OnAddFiles(); break;
    case res::kCtlConvert: OnStartConvert(); break;
    case res::kCtlRemove: OnRemove(); break;
    case res::kCtlEmpty: OnEmpty(); break;
    case res::kCtlSetting: OnSetting(); break;
    case res::kCtlService: OpenServicePage(); break;
    case res::kCtlHelp: OpenHelpPage(); break;
    case res::kCtlMinimize: OnMinimize(); break;
    case res::kCtlClose: OnClose(); break;
    default: return vel_SkinDlg::OnCommand(id, code, sender);
  }
  emit commandReceived(id, code);
  return true;
}

// --- the queue ---

void CQuillonDlg::OnAddFiles() {
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return;
  }
  const QString filter = QString::fromStdU16String(QtFilterFromPipeFilter(m_szFilter));
  AddFiles(GetOpenFileNames(this, filter));
}

void CQuillonDlg::AddFiles(const QStringList& paths) {
  if (m_job.IsRunning()) return;
  for (const QString& qpath : paths) {
    // Windows hands over paths with either separator (a command line, a drop, std::filesystem);
    // the queue names a file by what follows the last '/'.
    const std::u16string path = QDir::fromNativeSeparators(qpath).toStdU16String();
    // The queue keeps paths in fixed fields of kPathUnits: a longer one is skipped like a file
    // that cannot be opened, instead of being queued cut short.
    if (path.empty() || path.size() >= kPathUnits) continue;
    // A file given again while it still opens is the same file: it keeps its one place.
    if (std::any_of(m_opening.Files().begin(), m_opening.Files().end(),
                    [&](const OpeningFiles::File& f) { return f.path == path; })) {
      continue;
    }
    const std::uint64_t id = m_opening.Add(path, std::chrono::steady_clock::now());
    submitOpen(*m_opening.Find(id), nullptr);
  }
  if (!m_opening.Empty()) m_pOpeningTimer->start();
}

void CQuillonDlg::submitOpen(const OpeningFiles::File& file, const std::string* password) {
  if (!m_pOpener) {
    const std::u16string folder = programFolder();
    m_pOpener = std::make_unique<opener::DocOpener>(
        platform::ToUtf8(folder) + opener::kHelperProgram, [this](const opener::OpenReply& reply) {
          // On the opener's thread: the answer is handled on the window's, in posting order.
          QMetaObject::invokeMethod(
              this, [this, reply] { onOpened(reply); }, Qt::QueuedConnection);
        });
  }
  std::optional<std::string> secret;
  if (password != nullptr) secret = *password;
  m_pOpener->Submit(file.id, PathBytes(TextPath(QString::fromStdU16String(file.path))),
                    std::move(secret));
}

void CQuillonDlg::onOpened(const opener::OpenReply& reply) {
  // An answer for a file removed meanwhile is not wanted any more.
  if (!m_opening.Resolve(reply.id, reply.status, reply.pageCount)) return;
  takeOpenedFiles();
}

void CQuillonDlg::takeOpenedFiles() {
  // A password question runs its own loop: answers arriving meanwhile wait for it to close,
  // so rows keep the order given.
  if (m_bTakingOpened) return;
  m_bTakingOpened = true;
  while (OpeningFiles::File* f = m_opening.Next()) {
    const std::uint64_t id = f->id;
    if (f->state == OpeningFiles::State::Opened) {
      queueOpened(*f);
      m_opening.Remove(id);
      continue;
    }
    // Encrypted: asked for only when the file is not queued already (it would be skipped as a
    // duplicate after the question), and never once the session is ending.
    std::string password;
    bool retry = false;
    if (f->state == OpeningFiles::State::NeedsPassword && !isQueued(f->path) && !m_bEnding) {
      const PasswordAsk ask =
          f->passwordTried ? PasswordAsk::AfterWrongPassword : PasswordAsk::First;
      const QString name = fileNameOf(f->path);
      retry = AskPdfPassword(this, name, ask, password) && !m_bEnding;
      f = m_opening.Find(id);  // the question's loop may have removed it (Empty, the end)
      if (f == nullptr) {
        WipePassword(password);
        continue;
      }
    }
    if (retry) {
      f->passwordTried = true;
      m_pPasswords->Set(f->path, password);
      m_opening.Reopen(id, std::chrono::steady_clock::now());
      submitOpen(*f, &password);
      WipePassword(password);
      continue;
    }
    // Failed, or the password question was cancelled: dropped with the usual silence.
    const int row = rowOfOpening(id);
    if (row >= 0) m_list.DeleteItem(row);
    if (!isQueued(f->path)) m_pPasswords->Erase(f->path);
    m_opening.Remove(id);
  }
  m_bTakingOpened = false;
  if (m_opening.Empty()) {
    m_pOpeningTimer->stop();
    if (std::exchange(m_bStartWhenOpened, false) && !m_bEnding) OnStartConvert();
  }
}

void CQuillonDlg::queueOpened(const OpeningFiles::File& file) {
  ConvertItem item;
  file.path.copy(item.path, file.path.size());
  item.pageCount = file.pageCount;
  item.firstPage = 1;
  item.lastPage = item.pageCount;
  const int opening = rowOfOpening(file.id);
  const std::int32_t index = m_job.AddItem(item);
  if (index < 0) {
    // Already queued (the same file twice): its row showing it opening goes.
    if (opening >= 0) m_list.DeleteItem(opening);
    return;
  }
  // The editor edits a row by its position, which the new row moves.
  m_pRangeEditor->Close();
  // A row that showed the file opening moves to the top, where the newest item's row belongs.
  if (opening >= 0) m_list.DeleteItem(opening);
  const int row = m_list.InsertItem(0, fileNameOf(file.path));
  m_list.SetItemText(row, 1, fileSizeText(file.path));
  m_list.SetItemText(row, 2, QString::number(item.pageCount));
  m_list.SetItemText(row, 3,
                     QString::fromStdU16String(FormatPageRange(item.firstPage, item.lastPage)));
  m_list.SetItemData(row, static_cast<std::uintptr_t>(index));
}

void CQuillonDlg::showOpeningRows() {
  const auto due = m_opening.TakeDueToShow(std::chrono::steady_clock::now(), kOpeningShownAfter);
  if (due.empty()) return;
  m_pRangeEditor->Close();
  const QString opening = ResQText(res::kTextOpening, kMaxPath);
  for (std::uint64_t id : due) {
    const OpeningFiles::File* f = m_opening.Find(id);
    const int row = m_list.InsertItem(0, fileNameOf(f->path));
    m_list.SetItemText(row, 1, fileSizeText(f->path));
    m_list.SetItemText(row, 4, opening);
    m_list.SetItemData(row, kOpeningRowTag | static_cast<std::uintptr_t>(id));
  }
  // Files behind the slow ones may be ready to come in now.
  takeOpenedFiles();
}

int CQuillonDlg::rowOfOpening(std::uint64_t id) const {
  const std::uintptr_t data = kOpeningRowTag | static_cast<std::uintptr_t>(id);
  for (int r = 0; r < m_list.GetItemCount(); ++r) {
    if (m_list.GetItemData(r) == data) return r;
  }
  return -1;
}

void CQuillonDlg::cancelOpening(std::uint64_t id) {
  if (m_pOpener) m_pOpener->Cancel(id);
  if (const OpeningFiles::File* f = m_opening.Find(id); f && !isQueued(f->path)) {
    m_pPasswords->Erase(f->path);
  }
  m_opening.Remove(id);
  const int row = rowOfOpening(id);
  if (row >= 0) m_list.DeleteItem(row);
}

bool CQuillonDlg::isQueued(const std::u16string& path) const {
  for (std::int32_t i = 0; i < m_job.Count(); ++i) {
    if (path == m_job.ItemAt(i).path) return true;
  }
  return false;
}

void CQuillonDlg::QueueHandedOver(const QStringList& paths) {
  if (m_bEnding) return;
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (m_job.IsRunning() || m_pDlgPrgs) {
    m_lstWaitingFiles << paths;
    if (m_pDlgPrgs) m_pDlgPrgs->raise();
    return;
  }
  AddFiles(paths);
}

void CQuillonDlg::AddDroppedPaths(const QStringList& paths, FolderScan scan) {
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return;
  }
  std::vector<std::filesystem::path> dropped;
  for (const QString& p : paths) dropped.push_back(TextPath(p));
  QStringList files;
  for (const std::filesystem::path& p : ExpandDroppedPaths(dropped, scan)) {
    files << PathText(p);
  }
  AddFiles(files);
}

void CQuillonDlg::EditRowRange(int row) {
  if (row < 0 || row >= m_list.GetItemCount() || isOpeningRow(m_list.GetItemData(row))) return;
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return;
  }
  m_pRangeEditor->Open(row);
}

bool CQuillonDlg::SetRowRange(int row, const QString& text) {
  if (row < 0 || row >= m_list.GetItemCount() || isOpeningRow(m_list.GetItemData(row))) {
    return true;
  }
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return true;
  }
  const auto index = static_cast<std::int32_t>(m_list.GetItemData(row));
  const std::int32_t pageCount = m_job.ItemAt(index).pageCount;
  PageRange range;
  if (!ParsePageRange(text.toStdU16String(), pageCount, range) ||
      m_job.SetItemRange(index, range.first, range.last) == 0) {
    AppMessageBox(FormatText(ResText(res::kTextBadRange), {static_cast<int>(pageCount)}, 1024),
                  mb::kOk | mb::kIconWarning);
    return false;
  }
  m_list.SetItemText(row, kRangeColumn,
                     QString::fromStdU16String(FormatPageRange(range.first, range.last)));
  return true;
}

void CQuillonDlg::OnRemove() {
  const int row = m_list.GetNextSelectedItem(-1);
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return;
  }
  if (row < 0) {
    AppMessageBox(ResText(res::kTextNoSelection), mb::kOk);
    return;
  }
  m_pRangeEditor->Close();
  if (isOpeningRow(m_list.GetItemData(row))) {
    cancelOpening(m_list.GetItemData(row) & ~kOpeningRowTag);
    // Files behind it may come in now, and a start that waited for it goes ahead.
    takeOpenedFiles();
    return;
  }
  const auto removed = static_cast<std::int32_t>(m_list.GetItemData(row));
  m_pPasswords->Erase(m_job.ItemAt(removed).path);
  m_job.RemoveItem(removed);
  m_list.DeleteItem(row);
  for (int r = 0; r < m_list.GetItemCount(); ++r) {
    if (isOpeningRow(m_list.GetItemData(r))) continue;
    const auto data = static_cast<std::int32_t>(m_list.GetItemData(r));
    if (data > removed) m_list.SetItemData(r, static_cast<std::uintptr_t>(data - 1));
  }
}

void CQuillonDlg::OnEmpty() {
  if (m_job.IsRunning()) {
    AppMessageBox(ResText(res::kTextBusy), mb::kOk);
    return;
  }
  m_pRangeEditor->Close();
  while (!m_opening.Empty()) cancelOpening(m_opening.Files().front().id);
  m_bStartWhenOpened = false;
  m_pPasswords->Clear();
  m_job.Clear();
  m_list.DeleteAllItems();
}

// --- starting and stopping ---

int CQuillonDlg::ConfirmConvertSettings() {
  if (readSetting(ConfigFile::kRecPrompt, 1) == 0) return 1;
  const std::int32_t type = readSetting(ConfigFile::kRecOutputType, 0);
  const std::u16string typeName =
      type >= 0 ? ResListItem(res::kTextOutputTypes, type) : std::u16string();
  char16_t folder[512] = {};
  ConfigFile::ReadOutputFolder(ConfigFile::ProcessPath(), folder, 1024);
  const std::u16string text =
      FormatText(ResText(res::kTextConfirmConvert),
                 {std::u16string_view(typeName), std::u16string_view(folder)}, 1024);
  QApplication::beep();
  return AppMessageBox(text, mb::kYesNo) == mb::kIdYes ? 1 : 0;
}

void CQuillonDlg::OnStartConvert() {
  // Files still opening are part of what the user queued: the start comes once each has opened
  // or been dropped (a slow one can be removed from its row meanwhile).
  if (!m_opening.Empty()) {
    m_bStartWhenOpened = true;
    return;
  }
  const std::int32_t type = readSetting(ConfigFile::kRecOutputType, 0);
  if (ConfirmConvertSettings() == 0) return;
  if (m_job.Count() == 0) {
    AppMessageBox(ResText(res::kTextQueueEmpty), mb::kOk);
    return;
  }
  if (m_pDlgPrgs || m_job.IsRunning()) return;
  auto dlg = std::make_unique<CDlgConvPrgs>(this);
  connect(dlg.get(), &CDlgConvPrgs::stopRequested, this, [this] { ConfirmStop(); });
  // Without its dialog nobody could stop the run or see its end: nothing starts, and the window
  // stays usable.
  if (!dlg->Create(skin::IDD_DLG_CONVPRGS, this)) return;
  m_pDlgPrgs = std::move(dlg);
  m_pDlgPrgs->ShowProgress(true);
  m_bJobBegun = false;
  m_job.Start(type, this);
  // A worker that ran already has reported its begin; an idle job that never began had no thread.
  if (!m_job.IsRunning() && !m_bJobBegun) destroyProgressDialog();
}

int CQuillonDlg::ConfirmStop() {
  // While the question is open the worker's events keep arriving; an end among them waits until
  // the question is answered, since the progress dialog that asked must outlive the question.
  const bool nested = m_bInConfirmStop;
  m_bInConfirmStop = true;
  QApplication::beep();
  const int answer = AppMessageBox(ResText(res::kTextConfirmStop), mb::kYesNo | mb::kIconQuestion);
  if (answer == mb::kIdYes) m_job.RequestStop();
  m_bInConfirmStop = nested;
  if (!m_bInConfirmStop && m_nPendingEnd >= 0) {
    const int stopped = std::exchange(m_nPendingEnd, -1);
    // Leave the progress dialog's handler before the dialog goes.
    QCoreApplication::postEvent(this, new JobEvent(WM_JOB_END, stopped, 0));
  }
  return answer;
}

void CQuillonDlg::EndSession() {
  m_bEnding = true;
  // Dismiss every modal box and dialog opened above this window; their runs return their
  // escape answers.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == this || !w->isVisible() || !w->isModal()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  }
  if (m_job.IsRunning() || m_pDlgPrgs) {
    // The window closes on the job's end event (one waiting for the stop question's answer is
    // handled once the question is gone).
    m_job.RequestStop();
  } else {
    EndDialog(IDCANCEL);
  }
}

void CQuillonDlg::WaitForJobEnd() {
  if (!m_job.IsRunning()) return;
  m_bEnding = true;
  m_job.RequestStop();
  // The worker may be inside a blocking call onto this thread: serve it instead of joining.
  while (m_job.IsRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::removePostedEvents(this, WM_JOB_BEGIN);
  QCoreApplication::removePostedEvents(this, WM_JOB_STEP);
  QCoreApplication::removePostedEvents(this, WM_JOB_END);
  QCoreApplication::removePostedEvents(this, WM_JOB_OCR);
}

// --- the job's events, on the worker thread ---

void CQuillonDlg::OnJobBegin(std::int32_t total) {
  m_bJobBegun = true;
  QCoreApplication::postEvent(this, new JobEvent(WM_JOB_BEGIN, total, 0));
}

void CQuillonDlg::OnJobEnd(std::int32_t stopped) {
  QCoreApplication::postEvent(this, new JobEvent(WM_JOB_END, stopped, 0));
}

void CQuillonDlg::OnJobStep(std::int32_t item, std::int32_t phase, std::int32_t value) {
  // One post per step: the row and the state line are looked up and written when the window
  // handles it, so the worker never waits for the window's thread.
  QCoreApplication::postEvent(this, new JobEvent(WM_JOB_STEP, phase, value, item));
}

void CQuillonDlg::OnJobOcrPage(std::int32_t item, std::int32_t page) {
  QCoreApplication::postEvent(this, new JobEvent(WM_JOB_OCR, page, 0, item));
}

int CQuillonDlg::rowOfItem(std::int32_t item) const {
  for (int r = 0; r < m_list.GetItemCount(); ++r) {
    if (m_list.GetItemData(r) == static_cast<std::uintptr_t>(item)) return r;
  }
  return -1;
}

void CQuillonDlg::showOcrPage(std::int32_t item, std::int32_t page) {
  const int row = rowOfItem(item);
  if (row < 0 || !m_pDlgPrgs) return;
  const std::u16string name = CutToBuffer(m_list.GetItemText(row, 0).toStdU16String(), kPathUnits);
  m_pDlgPrgs->m_stcStatus.setText(QString::fromStdU16String(OcrStateText(name, page)));
}

void CQuillonDlg::showOcrOutcomes() {
  const std::u16string done = ResListItem(res::kTextItemState, 2);
  for (std::int32_t i = 0; i < m_job.Count(); ++i) {
    const std::u16string note = OcrOutcomeText(m_job.Outcome(i).ocrPages);
    const int row = rowOfItem(i);
    if (note.empty() || row < 0) continue;
    m_list.SetItemText(row, 4, QString::fromStdU16String(done + u", " + note));
  }
}

void CQuillonDlg::showStep(std::int32_t item, std::int32_t phase, std::int32_t value) {
  const int row = rowOfItem(item);
  if (row < 0) return;
  const std::u16string name = CutToBuffer(m_list.GetItemText(row, 0).toStdU16String(), kPathUnits);
  if (phase == 2) {
    const QString done = QString::fromStdU16String(ResListItem(res::kTextItemState, 2));
    if (m_pDlgPrgs) m_pDlgPrgs->m_stcStatus.setText(done);
    m_list.SetItemText(row, 4, done);
  } else if (phase == 0 || phase == 1) {
    std::int64_t n = 1;
    if (item >= 0 && item < m_job.Count()) {
      const ConvertItem& queued = m_job.ItemAt(item);
      n = static_cast<std::int64_t>(queued.lastPage) - queued.firstPage + 1;
    }
    const double share = static_cast<double>(value) / static_cast<double>(n) * 100.0;
    const QString text = QString::fromStdU16String(FormatText(
        ResListItem(res::kTextItemState, phase), {std::u16string_view(name), share}, kMaxPath));
    if (m_pDlgPrgs) m_pDlgPrgs->m_stcStatus.setText(text);
  }
}

// --- the job's events, on the window's thread ---

void CQuillonDlg::customEvent(QEvent* e) {
  const int type = static_cast<int>(e->type());
  if (type != WM_JOB_BEGIN && type != WM_JOB_STEP && type != WM_JOB_END && type != WM_JOB_OCR) {
    vel_SkinDlg::customEvent(e);
    return;
  }
  const auto* job = static_cast<JobEvent*>(e);
  const std::intptr_t w = job->WParam();
  const std::intptr_t l = job->LParam();
  if (type == WM_JOB_BEGIN) onJobBeginMessage(static_cast<int>(w));
  if (type == WM_JOB_STEP) {
    showStep(job->Item(), static_cast<std::int32_t>(w), static_cast<std::int32_t>(l));
    onJobStepMessage();
  }
  if (type == WM_JOB_OCR) showOcrPage(job->Item(), static_cast<std::int32_t>(w));
  emit jobEventHandled(type, w, l);
  if (type == WM_JOB_END) onJobEndMessage(static_cast<int>(w));
}

void CQuillonDlg::onJobBeginMessage(int total) {
  if (!m_pDlgPrgs) return;
  m_pDlgPrgs->m_progress.m_nRange = total;
  m_pDlgPrgs->m_progress.update();
}

void CQuillonDlg::onJobStepMessage() {
  if (!m_pDlgPrgs) return;
  m_pDlgPrgs->m_progress.m_nPos += 1;
  m_pDlgPrgs->m_progress.update();
}

void CQuillonDlg::onJobEndMessage(int stopped) {
  if (m_bInConfirmStop) {
    m_nPendingEnd = stopped;
    return;
  }
  destroyProgressDialog();
  if (m_bEnding) {
    EndDialog(IDCANCEL);
    return;
  }
  showOcrOutcomes();
  // Files another start handed over meanwhile: queued now, opening while the question is open.
  if (!m_lstWaitingFiles.isEmpty()) AddFiles(std::exchange(m_lstWaitingFiles, {}));
  if (stopped == 0) {
    QApplication::beep();
    if (AppMessageBox(ResListItem(res::kTextRunEnded, 0), mb::kYesNo | mb::kIconQuestion) ==
        mb::kIdYes) {
      OpenOutputFolder();
    }
  } else if (stopped == 1) {
    AppMessageBox(ResListItem(res::kTextRunEnded, 1), mb::kOk);
  }
}

void CQuillonDlg::destroyProgressDialog() {
  if (!m_pDlgPrgs) return;
  m_pDlgPrgs->ShowProgress(false);
  m_pDlgPrgs->DestroyWindow();
  m_pDlgPrgs.reset();
}

// --- pages, folder, window ---

void CQuillonDlg::OnSetting() {
  CDlgSetting dlg;
  dlg.DoModalEx(nullptr);
}

void CQuillonDlg::OpenServicePage() {
  const std::u16string address = ResourceClient::BuildWebAddress(res::kAddrService);
  if (!address.empty()) platform::ShellOpen(address);
}

void CQuillonDlg::OpenHelpPage() {
  const std::u16string address = ResourceClient::BuildWebAddress(res::kAddrHelp);
  if (!address.empty()) platform::ShellOpen(address);
}

void CQuillonDlg::OpenOutputFolder() {
  char16_t folder[kMaxPath] = {};
  ConfigFile::ReadOutputFolder(ConfigFile::ProcessPath(), folder, sizeof folder);
  if (folder[0] != u'\0') platform::ShellOpen(folder);
}

void CQuillonDlg::OnMinimize() { showMinimized(); }

void CQuillonDlg::OnClose() { EndDialog(IDCANCEL); }

void CQuillonDlg::OnSysCommand(int id) {
  if (id >= 0x10 && id <= 0x1F) {
    CAboutDlg about(this);
    about.exec();
  }
}

void CQuillonDlg::showSystemMenu(const QPoint& globalPos) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf16(kAboutEntryText));
  if (menu.exec(globalPos) == about) OnSysCommand(IDM_ABOUTBOX);
}

void CQuillonDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && e->position().y() < m_nCaptionHeight) {
    showSystemMenu(e->globalPosition().toPoint());
    e->accept();
    return;
  }
  vel_SkinDlg::mousePressEvent(e);
}

void CQuillonDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
    showSystemMenu(mapToGlobal(QPoint(0, m_nCaptionHeight)));
    e->accept();
    return;
  }
  // Enter is no command here, not even for the focused button: right after start the add button
  // has the focus, and an Enter meant for another window must not open the file dialog.
  if (IsPlainEnter(*e)) {
    e->accept();
    return;
  }
  vel_SkinDlg::keyPressEvent(e);
}

// --- drag and drop ---

void CQuillonDlg::dragEnterEvent(QDragEnterEvent* e) {
  if (localPathsOf(e->mimeData()).isEmpty()) {
    e->ignore();
    return;
  }
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void CQuillonDlg::dragMoveEvent(QDragMoveEvent* e) {
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void CQuillonDlg::dropEvent(QDropEvent* e) {
  const QStringList paths = localPathsOf(e->mimeData());
  if (paths.isEmpty()) {
    e->ignore();
    return;
  }
  // Shift as the pointer was let go: the event's state, and the keyboard's own where the drag
  // came from another program and the window system passed no modifiers.
  const bool shift =
      ((e->modifiers() | QGuiApplication::queryKeyboardModifiers()) & Qt::ShiftModifier) != 0;
  e->setDropAction(Qt::CopyAction);
  e->accept();
  // The drag's source waits for the drop to finish: questions (a password, a busy queue) come
  // after it.
  QTimer::singleShot(0, this, [this, paths, shift] {
    AddDroppedPaths(paths, shift ? FolderScan::Recursive : FolderScan::TopLevel);
  });
}
