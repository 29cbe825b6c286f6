// Work on the pages of one document spread over several threads, with the results taken in page
// order. Tasks 0..count-1 are claimed in order by the calling thread and by helper threads; the
// caller takes the results one after another (take(0), take(1), ...), and while the one it wants
// is still being made elsewhere it does the next task itself instead of waiting, so every thread
// stays busy. At most `window` tasks run or wait ahead of the one taken last, which bounds what
// the results hold.
//
// Each helper makes its own worker on its own thread first (a PDF document is used by one thread
// at a time, so a helper works on a copy of its own); a helper whose worker cannot be made ends,
// and the others (at least the caller) do its share. Destroying the pool asks the helpers to end
// after their current task and joins them; results not taken are destroyed with it. A Result
// that owns something releases it in its destructor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quillon::convert {

template <typename Result>
class OrderedWork {
 public:
  using Worker = std::function<Result(std::size_t task)>;
  // Called on each helper thread; an empty worker ends that helper.
  using WorkerMaker = std::function<Worker()>;

  // `own` runs on the thread that calls take. `helpers` more threads are started (fewer when no
  // thread can be made). May throw std::bad_alloc.
  OrderedWork(std::size_t count, std::size_t window, int helpers, Worker own, WorkerMaker maker)
      : m_results(count),
        m_window(window < 1 ? 1 : window),
        m_own(std::move(own)),
        m_maker(std::move(maker)) {
    for (int i = 0; i < helpers && static_cast<std::size_t>(i) + 1 < count; ++i) {
      try {
        m_helpers.emplace_back([this] { helperLoop(); });
      } catch (...) {
        break;  // no thread to spare: the ones there are do the work
      }
    }
  }
  ~OrderedWork() {
    {
      std::lock_guard lock(m_mutex);
      m_ending = true;
    }
    m_changed.notify_all();
    for (std::thread& helper : m_helpers) helper.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of `task`, which must be the one after the task taken last.
  Result take(std::size_t task) {
    std::unique_lock lock(m_mutex);
    m_taken = task;
    m_changed.notify_all();  // the window moved on
    for (;;) {
      if (m_results[task].has_value()) {
        Result result = std::move(*m_results[task]);
        m_results[task].reset();
        return result;
      }
      const bool lost = std::erase(m_failed, task) != 0;
      if (lost || (m_next < m_results.size() && m_next < task + m_window)) {
        const std::size_t mine = lost ? task : m_next++;
        lock.unlock();
        std::optional<Result> made(m_own(mine));
        lock.lock();
        m_results[mine].emplace(std::move(*made));
        continue;
      }
      m_changed.wait(lock);
    }
  }

 private:
  void helperLoop() {
    Worker worker;
    try {
      worker = m_maker();
    } catch (...) {
    }
    if (!worker) return;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] {
        return m_ending || m_next >= m_results.size() || m_next < m_taken + m_window;
      });
      if (m_ending || m_next >= m_results.size()) return;
      const std::size_t mine = m_next++;
      lock.unlock();
      std::optional<Result> made;
      try {
        made.emplace(worker(mine));
      } catch (...) {
        // Out of memory on this thread: the caller does the task again on its own.
        lock.lock();
        m_failed.push_back(mine);
        m_changed.notify_all();
        return;
      }
      lock.lock();
      m_results[mine].emplace(std::move(*made));
      m_changed.notify_all();
    }
  }

  std::vector<std::optional<Result>> m_results;
  const std::size_t m_window;
  Worker m_own;
  WorkerMaker m_maker;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_next = 0;   // the next task to claim
  std::size_t m_taken = 0;  // the task taken last
  bool m_ending = false;
  std::vector<std::size_t> m_failed;
  std::vector<std::thread> m_helpers;
};

}  // namespace quillon::convert
