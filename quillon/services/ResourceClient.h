// The main program's side of the resource pack: registering tessel.dat with Kestrel, creating the
// resource manager (vel_IResMgr) and the product data object (vel_IKernelData) and keeping them
// for the life of the process, the text lookup convention, and the web address rule.
//
// The process-wide values (component table, pub.ini path, resource manager cell, kernel data
// holder) are written only during start-up and shutdown on the user-interface thread; between the
// two, any thread may read them. StartUp and ShutDown run the steps in their fixed order; the
// single steps are public for callers and tests that need them one by one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com.h"
#include "tessel/TesselLib.h"

struct ComponentRow {
  char16_t szFileName[32];           // zero-padded
  const platform::com::Guid* clsid;  // borrowed: one of the identifiers of TesselLib.h
};

struct ComponentTable {
  ComponentRow rows[2];
  int count;
};

namespace ResourceClient {

// Start-up steps 1 to 5 (after the component runtime is ready): create the values,
// RegisterComponents, SetPubIniPath(program folder + "pub.ini"), CreateResourceManager,
// LoadKernelData. Returns 1 when both objects exist, else 0 (the missing one stays null).
int StartUp();
// Shutdown steps 1 to 4: release the kernel data, the resource manager, the pub.ini path, then
// UnregisterComponents and free the component table.
void ShutDown();

void CreateComponentTable();
const ComponentTable* Components();  // null before CreateComponentTable / after FreeComponentTable
void FreeComponentTable();

// Calls ComMgrInit and registers folder + file name of every component row with its class
// identifier. A path longer than 259 units is not registered (never under a shortened name) and
// the call returns 0; otherwise 1. Kestrel's statuses are not inspected.
int RegisterComponents();
// Stores `path`, or the program folder + "pub.ini" when it is null. Returns 1; a path longer than
// 259 units is refused (0), leaving no path, so the source number reads as 0.
int SetPubIniPath(const char16_t* path);
const std::u16string& PubIniPath();
void FreePubIniPath();

// 1 on success, 0 on failure (the cell stays null). Calls Init(2, no path) on the new object.
int CreateResourceManager();
vel_IResMgr* ResMgr();  // borrowed; null when not created
void FreeResourceManager();

// 1 on success, 0 on failure. A data size of 0 or less fails with the reference kept and no copy.
int LoadKernelData();
const _stKernelHead* KernelData();  // the owned copy; null when not loaded
void FreeKernelData();

// UnregSvr for every row in order, then ComMgrUninit.
void UnregisterComponents();

// The text lookup convention: clears `capacity` code units of `buffer` and copies text `id` into
// it through QueryTxt. Returns 1 when the text was found; 0 leaves the buffer empty (also when no
// resource manager exists).
int QueryText(std::int32_t id, char16_t* buffer, std::int32_t capacity);

// Section PubInfo, key src of the pub.ini path, read now; 0 when the file or key is missing or the
// value has no leading digits.
int PublisherSource();

// Fills the %d placeholders of `row` in order with `first`, then `second`, then 0 for any
// further one; "%%" gives '%'. Every other character is copied as it is, so a '%' that starts no
// placeholder can never act as a format directive.
std::u16string FormatAddressRow(std::u16string_view row, int first, int second);

// The web address rule: text row `rowId` formatted with nAppId of the kernel data copy (0 when
// the copy is missing) and PublisherSource(). Empty when the row cannot be looked up.
std::u16string BuildWebAddress(std::int32_t rowId);

}  // namespace ResourceClient
