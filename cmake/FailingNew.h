// A replacement of the global operator new for fault tests (link cmake/failing_new.cpp into the
// test program): the n-th allocation from a chosen moment throws std::bad_alloc. It also serves
// allocations of shared libraries and component files the program loads.
#pragma once

namespace failing_new {

// The allocation `n` calls from now (0: the next one) throws; a negative n: none does.
void FailAfter(long n);
// Allocations made since the program started.
long Count();

}  // namespace failing_new
