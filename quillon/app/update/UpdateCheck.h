// The main window's side of the version check: it starts the one check of a run, asks the update
// question on the user-interface thread when the server has a newer minor version, and hands the
// download to ferry (at once for a newer major version, after a Yes for a newer minor one).
//
// Use: the main window owns one (as a child or a member), and as the last step of its
// initialisation calls
//     start(ResourceClient::BuildWebAddress(res::kAddrVersionCheck),
//           ResourceClient::KernelData()->stVerInfo.nAppVer);
//
// Threads and lifetime. The check runs on a detached thread of its own; the window's part of the
// result (the question) is brought to the user-interface thread by a queued call the check thread
// waits for, and the check thread goes on from there (the download is started from it). The
// object never waits for that thread: destroying it (or its owner) while the check still waits
// for its reply, or while it waits for the question's answer, cancels what remains: no question,
// no download, no signal, no touch of the destroyed object or window, and nothing that delays
// the program's exit. The thread keeps only its own shared state alive until it ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "quillon/services/HttpClient.h"
#include "quillon/services/UpdateDecision.h"

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  // Called on the check thread with the download address and the digest text (each at most its
  // field's size); StartUpdateDownload unless the owner gives another.
  using Download = std::function<void(const std::string& address, const std::string& digest)>;

  explicit UpdateCheck(QWidget* owner, Download download = {});
  ~UpdateCheck() override;
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // Starts the check of `address` against the installed version `localVersion` (major in the
  // upper 16 bits, minor in the lower). Once per object; later calls are ignored. Returns at once.
  void start(std::u16string_view address, std::int32_t localVersion, HttpLimits limits = {});

  QWidget* owner() const { return m_owner; }

 signals:
  // On the user-interface thread, once the check thread has done what the version led to.
  void versionChecked(int version, UpdateDecision decision);

 protected:
  // On the user-interface thread: asks whether to download the newer version; true for Yes.
  // The default sounds the beep and shows text res::kTextUpdateQuestion with the application
  // name as caption, Yes/No and the question icon, through the platform's message-box seam. The
  // owner may be destroyed while the box is open (and this object with it): an override must
  // touch no member after its box returns.
  virtual bool askUpdate();

 private:
  struct State;
  QPointer<QWidget> m_owner;
  std::shared_ptr<State> m_state;
};
