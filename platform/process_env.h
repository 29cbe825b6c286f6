// Settings that a library reads from the environment once, as it is loaded, before main runs.
// The only way to give them is to start the program again with them set.
#pragma once

namespace platform {

// When the environment lacks `name`, sets it to `value` and replaces the process by a fresh run
// of the same program with the same arguments (argv as main received it), so that libraries
// loaded at start see it. Returns when `name` was already set, or when the program cannot be run
// again (it then goes on with the variable set for the libraries loaded later).
void RestartWithVariable(const char* name, const char* value, char** argv);

}  // namespace platform
