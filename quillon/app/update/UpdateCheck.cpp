// A plain blocking queued call (Qt::BlockingQueuedConnection) could not be abandoned: once the
// window is gone the check thread would wait on it until the event loop ran again, or for ever
// after it ended. The check thread therefore posts the question itself and waits on a condition
// that the answer and the owner's destruction both end. Posting happens under the state's mutex
// after a look at the cancelled flag, so nothing is posted once the object is being destroyed,
// and the posted call runs on the user-interface thread, where destruction happens too.
#include "quillon/app/update/UpdateCheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/message_box.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/services/UpdateDownload.h"
#include "quillon/services/VersionChecker.h"

namespace {

std::u16string resourceText(std::int32_t id) {
  char16_t buffer[1024] = {};
  ResourceClient::QueryText(id, buffer, 1024);
  return buffer;
}

}  // namespace

struct UpdateCheck::State : vel_IVerSink, std::enable_shared_from_this<UpdateCheck::State> {
  VersionChecker checker;
  std::int32_t localVersion = 0;
  Download download;

  std::mutex mutex;
  std::condition_variable answered;
  bool cancelled = false;
  std::optional<bool> answer;
  UpdateCheck* self = nullptr;  // written and read on the user-interface thread only

  // Posts `call` to the user-interface thread unless the owner is gone. True when posted.
  template <typename Call>
  bool post(Call call) {
    std::lock_guard lock(mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (cancelled || !app) return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
  }

  bool isCancelled() {
    std::lock_guard lock(mutex);
    return cancelled;
  }

  // The check thread, once the reply has been read.
  void OnVersionChecked(std::int32_t nVersion) override {
    // The fields are copied only when they fit their buffers; the buffers keep a final zero.
    std::string address, digest;
    if (checker.nDownloadLen >= 0 && checker.nDownloadLen <= 5120) {
      address.assign(checker.szDownload, static_cast<std::size_t>(checker.nDownloadLen));
    }
    if (checker.nMd5Len >= 0 && checker.nMd5Len <= kTaggedFieldBytes) {
      digest.assign(checker.szMd5, static_cast<std::size_t>(checker.nMd5Len));
    }
    const UpdateDecision decision = DecideUpdate(localVersion, checker.nVersion);
    if (decision == UpdateDecision::Download && !isCancelled()) download(address, digest);
    if (decision == UpdateDecision::Ask && askOnUserInterfaceThread() && !isCancelled()) {
      download(address, digest);
    }
    post([state = shared_from_this(), nVersion, decision] {
      if (state->self) emit state->self->versionChecked(nVersion, decision);
    });
  }

  bool askOnUserInterfaceThread() {
    const bool posted = post([state = shared_from_this()] {
      UpdateCheck* owner = state->self;
      // The box may outlive `owner`; only the shared state is touched after it returns.
      const bool yes = owner && owner->askUpdate();
      {
        std::lock_guard lock(state->mutex);
        state->answer = yes;
      }
      state->answered.notify_all();
    });
    if (!posted) return false;
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answer.has_value() || cancelled; });
    return answer.value_or(false) && !cancelled;
  }
};

UpdateCheck::UpdateCheck(QWidget* owner, Download download)
    : QObject(owner), m_owner(owner), m_state(std::make_shared<State>()) {
  m_state->self = this;
  m_state->download =
      download ? std::move(download) : [](const std::string& address, const std::string& digest) {
        StartUpdateDownload(address.c_str(), digest.c_str());
      };
}

UpdateCheck::~UpdateCheck() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->cancelled = true;
    m_state->self = nullptr;
  }
  m_state->answered.notify_all();
}

void UpdateCheck::start(std::u16string_view address, std::int32_t localVersion, HttpLimits limits) {
  if (m_state->checker.pSink) return;
  m_state->localVersion = localVersion;
  StartVersionCheck(&m_state->checker, address, m_state.get(), m_state, limits);
}

bool UpdateCheck::askUpdate() {
  QApplication::beep();
  return platform::ShowMessageBox(
             resourceText(res::kTextUpdateQuestion), resourceText(res::kTextProductName),
             platform::mb::kYesNo | platform::mb::kIconQuestion) == platform::mb::kIdYes;
}
