// CQuillonDlg: the program's main window (template 102). It shows the conversion queue as a list,
// keeps the list and its ConvertJob in step, runs the commands of its buttons, and receives the
// job's events (IP2DMsgSink) on the worker thread.
//
// Queue invariant: every row's item data is the current queue index of the row's item and every
// queued item has exactly one row. Rows are inserted at the top, so the top row is the last item,
// the first one the job converts.
//
// Threads: everything runs on the window's thread except the IP2DMsgSink calls, which only post
// one JobEvent each; the row and the state line of a step are looked up and written when the
// window handles it. Neither thread ever waits for the other. Files given to the queue are opened
// by helper processes (opener::DocOpener) whose answers are posted to the window. The window must
// not be destroyed while its job runs: WaitForJobEnd serves events until the job is idle.
#pragma once

#include <QFont>
#include <QIcon>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/paths.h"
#include "quillon/app/CDlgConvPrgs.h"
#include "quillon/app/DroppedPaths.h"
#include "quillon/app/ItemPasswords.h"
#include "quillon/app/OpeningFiles.h"
#include "quillon/app/RangeCellEditor.h"
#include "quillon/app/opener/DocOpener.h"
#include "quillon/app/update/UpdateCheck.h"
#include "quillon/convert/ConvertJob.h"
#include "quillon/convert/IP2DMsgSink.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinDlg.h"
#include "quillon/skin/vel_SkinList.h"
#include "quillon/skin/vel_SkinSysBtn.h"

class QMenu;
class QTimer;

class CQuillonDlg : public vel_SkinDlg, public IP2DMsgSink {
  Q_OBJECT

 public:
  explicit CQuillonDlg(QWidget* pParent = nullptr);
  ~CQuillonDlg() override;

  // vel_SkinDlg
  int LoadSkin() override;
  int FreeSkin() override;
  int LayoutControls() override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, QWidget* sender) override;

  // Commands.
  void OnAddFiles();
  // Adds the files the open-file dialog returned, in its order (what OnAddFiles does after it).
  // The files are opened by helper processes and their rows appear in that order as they open;
  // the call returns at once. An encrypted file is added once its password was given; Cancel
  // leaves it out. A file still opening after kOpeningShownAfter shows as opening in a row of
  // its own, which Remove takes away with the file.
  void AddFiles(const QStringList& paths);
  // Files still being opened (Start waits for them).
  bool IsOpening() const { return !m_opening.Empty(); }
  static constexpr std::chrono::milliseconds kOpeningShownAfter{2000};
  // What a drop of these files and folders adds (the queue refuses during a conversion, as the
  // add button does).
  void AddDroppedPaths(const QStringList& paths, FolderScan scan);
  // Files to queue once the window runs (the command line's), as if chosen in the file dialog.
  void QueueOnStart(const QStringList& paths) { m_lstStartFiles = paths; }
  // Files a later start of the program handed over: the window comes to the front and queues
  // them as if chosen in the file dialog; during a conversion they wait for its end.
  void QueueHandedOver(const QStringList& paths);
  // Sets the range of `row`'s item from `text` ("3 - 10", or one page); false after telling the
  // user when the text is not a range of that document. True when the queue cannot change now
  // (the user was told so) or the row is gone: nothing is left to correct.
  bool SetRowRange(int row, const QString& text);
  // Opens the range editor over `row` (a double click on column 3 does).
  void EditRowRange(int row);
  RangeCellEditor* RangeEditor() const { return m_pRangeEditor.get(); }
  // The password kept for a queued path, if any.
  std::optional<std::string> PasswordOf(const std::u16string& path) const {
    return m_pPasswords->Find(path);
  }
  void OnStartConvert();
  void OnRemove();
  void OnEmpty();
  void OnSetting();
  void OpenServicePage();
  void OpenHelpPage();
  void OnMinimize();
  void OnClose();
  // The window menu's commands (the about entry is 0x10).
  void OnSysCommand(int id);
  void OpenOutputFolder();
  // 1: go ahead; 0: the user declined.
  int ConfirmConvertSettings();
  // The stop question of the progress dialog; Yes requests the stop. Returns the answer.
  int ConfirmStop();

  // The end of the session or SIGTERM: a running conversion is stopped as a Yes to the stop
  // question would, open boxes and dialogs are dismissed, and the window closes after the job's
  // last event (at once when idle).
  void EndSession();
  // Serves the worker's calls until the job is idle; for the owner before destroying the window.
  void WaitForJobEnd();

  // IP2DMsgSink, on the worker thread.
  void OnJobBegin(std::int32_t total) override;
  void OnJobEnd(std::int32_t stopped) override;
  void OnJobStep(std::int32_t item, std::int32_t phase, std::int32_t value) override;
  void OnJobOcrPage(std::int32_t item, std::int32_t page) override;

  ConvertJob& Job() { return m_job; }
  CDlgConvPrgs* ProgressDlg() const { return m_pDlgPrgs.get(); }

  // Members, in the window's order.
  QFont m_fontList;
  char16_t m_szFilter[kMaxPath] = {};
  ConvertJob m_job;
  std::unique_ptr<CDlgConvPrgs> m_pDlgPrgs;
  // The run's one version check. Its thread is never waited for: destroying the window cancels
  // what is left of it (no question, no download).
  std::unique_ptr<UpdateCheck> m_verChecker;
  vel_SkinList m_list;
  vel_SkinSysBtn m_btnHelp, m_btnMin, m_btnClose;
  vel_SkinBtn m_btnAdd, m_btnConvert, m_btnRemove, m_btnEmpty, m_btnSetting, m_btnService;
  QIcon m_hIcon;
  // The passwords of queued encrypted files, shared with the conversion's document opener.
  std::shared_ptr<ItemPasswords> m_pPasswords;
  std::unique_ptr<RangeCellEditor> m_pRangeEditor;
  QStringList m_lstStartFiles;
  QStringList m_lstWaitingFiles;  // handed over during a conversion
  // The files being opened for the queue, and the helpers that open them.
  OpeningFiles m_opening;
  std::unique_ptr<opener::DocOpener> m_pOpener;
  QTimer* m_pOpeningTimer = nullptr;  // child of the window

 signals:
  // After a JobEvent was handled (tests and the benchmark watch the window's pace with it).
  void jobEventHandled(int message, qintptr wParam, qintptr lParam);

 protected:
  void customEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void onJobBeginMessage(int total);
  void onJobStepMessage();
  // A step's row and state-line texts, on the window's thread.
  void showStep(std::int32_t item, std::int32_t phase, std::int32_t value);
  // The row of queue index `item`, or -1.
  int rowOfItem(std::int32_t item) const;
  // The state line while a scanned page is read.
  void showOcrPage(std::int32_t item, std::int32_t page);
  // At the run's end: finished rows name the pages read as text and those kept as pictures.
  void showOcrOutcomes();
  void onJobEndMessage(int stopped);
  void destroyProgressDialog();
  void showSystemMenu(const QPoint& globalPos);
  void initList();
  bool isQueued(const std::u16string& path) const;
  // Opening off the window's thread: an answer arrives, files are taken out in order, rows shown.
  void onOpened(const opener::OpenReply& reply);
  void takeOpenedFiles();
  void queueOpened(const OpeningFiles::File& file);
  void showOpeningRows();
  void submitOpen(const OpeningFiles::File& file, const std::string* password);
  int rowOfOpening(std::uint64_t id) const;
  void cancelOpening(std::uint64_t id);

  std::atomic<bool> m_bJobBegun{false};
  bool m_bInConfirmStop = false;
  int m_nPendingEnd = -1;  // a job end that arrived while the stop question was open
  bool m_bEnding = false;
  bool m_bTakingOpened = false;     // takeOpenedFiles is running (a password question is open)
  bool m_bStartWhenOpened = false;  // Start was pressed while files were opening
};

// String resource 101 of the program: the window menu's about entry, command 0x10.
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDM_ABOUTBOX = 0x10;
inline constexpr char16_t kAboutEntryText[] = u"&About Quillon...";
