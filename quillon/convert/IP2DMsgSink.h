// The events of a conversion run. The job calls them on its worker thread: OnJobBegin once with
// the number of steps the run will report, OnJobStep for every step of every item, OnJobEnd once.
#pragma once

#include <cstdint>

// The phases OnJobStep reports.
enum JobPhase : std::int32_t {
  kPhaseLoad = 0,      // a page load attempt
  kPhaseConvert = 1,   // a page converted, or an item that never reached the convertor ended
  kPhaseItemDone = 2,  // an item went through the convertor stage
};

class IP2DMsgSink {
 public:
  virtual void OnJobBegin(std::int32_t total) = 0;
  // `stopped` is 1 when the run ended on a stop request, else 0.
  virtual void OnJobEnd(std::int32_t stopped) = 0;
  // Phase 0: a page load attempt, value = pages loaded so far. Phase 1: a page converted, value =
  // its position among the loaded pages; or 0 as the last event of an item that never reached the
  // convertor. Phase 2, value 0: the item went through the convertor stage.
  virtual void OnJobStep(std::int32_t item, std::int32_t phase, std::int32_t value) = 0;
  // Text recognition of page `page` (1-based) of the item begins: a scan takes seconds where
  // other pages take milliseconds, and the user should see why. Not a step (the total does not
  // count it); it comes before the item's last step, from whichever thread loads the page.
  virtual void OnJobOcrPage(std::int32_t item, std::int32_t page) {
    static_cast<void>(item);
    static_cast<void>(page);
  }

 protected:
  ~IP2DMsgSink() = default;  // not owned by the job; never deleted through this interface
};
