// The process-wide resource-pack values and the operations over them. Kestrel's statuses are
// ignored where the start-up sequence ignores them; creation failures leave the cells null.
#include "quillon/services/ResourceClient.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/IniFile.h"
#include "common/paths.h"
#include "kestrel/Kestrel.h"

namespace ResourceClient {
namespace {

namespace com = platform::com;

// The two members fill separately: when the reported size is too small or the copy cannot be
// allocated, `object` stays set while `data` is null, so readers must test `data`.
struct KernelDataHolder {
  com::Ref<vel_IKernelData> object;
  std::unique_ptr<std::uint8_t[]> data;  // dwDataSize bytes
};

std::unique_ptr<ComponentTable> g_components;
std::u16string g_pubIniPath;
// Two levels of null: the pointer is null before StartUp and after FreeResourceManager, while the
// Ref inside it is null when creation failed. ResMgr() reports both as a null pointer.
std::unique_ptr<com::Ref<vel_IResMgr>> g_resMgr;
std::unique_ptr<KernelDataHolder> g_kernel;

// Callers append a file name directly, so the folder has to arrive with its trailing separator. An
// unknown folder gives an empty string, and the names built from it are then bare, such as
// "pub.ini".
std::u16string programFolder() {
  char16_t folder[kMaxPath] = {};
  if (GetProgramFolder(folder) <= 0 || folder[0] == 0) return {};
  return folder;
}

// Keeps at most 31 units, so the last of the 32 stays zero and the name can be read as a
// terminated text. The row stores the address of `clsid`, which must therefore outlive the table;
// a temporary would dangle.
void setRow(ComponentRow& row, const char16_t* name, const com::Guid& clsid) {
  std::memset(row.szFileName, 0, sizeof(row.szFileName));
  std::size_t n = 0;
  while (name[n] != 0 && n < 31) ++n;
  std::memcpy(row.szFileName, name, n * sizeof(char16_t));
  row.clsid = &clsid;
}

}  // namespace

int StartUp() {
  CreateComponentTable();
  g_pubIniPath.clear();
  g_resMgr = std::make_unique<com::Ref<vel_IResMgr>>();
  g_kernel = std::make_unique<KernelDataHolder>();
  RegisterComponents();
  SetPubIniPath(nullptr);
  // Both calls finish before their results are combined, so a failed resource manager does not
  // keep the kernel data from being loaded. A result of 0 undoes nothing: whatever was created
  // stays until ShutDown.
  const int haveResMgr = CreateResourceManager();
  const int haveKernel = LoadKernelData();
  return haveResMgr && haveKernel ? 1 : 0;
}

// The objects are released before their classes are unregistered and Kestrel is closed, and the
// table goes last because UnregisterComponents still reads its rows.
void ShutDown() {
  FreeKernelData();
  FreeResourceManager();
  FreePubIniPath();
  UnregisterComponents();
  FreeComponentTable();
}

void CreateComponentTable() {
  auto table = std::make_unique<ComponentTable>();
  setRow(table->rows[0], u"tessel.dat", tessel::CLSID_ResMgr);
  // One file supplies both classes, so it appears in two rows and is registered once per class
  // identifier.
  setRow(table->rows[1], u"tessel.dat", tessel::CLSID_KernelData);
  table->count = 2;
  g_components = std::move(table);
}

const ComponentTable* Components() { return g_components.get(); }
void FreeComponentTable() { g_components.reset(); }

int RegisterComponents() {
  ComMgrInit();
  if (!g_components) return 1;
  const std::u16string folder = programFolder();
  int registered = 1;
  for (int i = 0; i < g_components->count; ++i) {
    const ComponentRow& row = g_components->rows[i];
    const std::u16string path = folder + row.szFileName;
    // A shortened name would register some other file, or none; the resource manager then
    // cannot be made and start-up says the pack is missing, which is what the user must fix.
    if (path.size() > kMaxPath - 1) {
      registered = 0;
      continue;
    }
    ComRegSvr(path.c_str(), *row.clsid);
  }
  return registered;
}

int SetPubIniPath(const char16_t* path) {
  std::u16string value = path != nullptr ? std::u16string(path) : programFolder() + u"pub.ini";
  // A shortened path names another file: no path at all reads as no pub.ini (source number 0).
  if (value.size() > kMaxPath - 1) {
    g_pubIniPath.clear();
    return 0;
  }
  g_pubIniPath = std::move(value);
  return 1;
}

const std::u16string& PubIniPath() { return g_pubIniPath; }
void FreePubIniPath() { g_pubIniPath.clear(); }

int CreateResourceManager() {
  if (!g_resMgr) g_resMgr = std::make_unique<com::Ref<vel_IResMgr>>();
  com::Ref<vel_IResMgr> created;
  const com::Status status = ComCreateInst(tessel::CLSID_ResMgr, nullptr, com::kContextInProcess,
                                           tessel::IID_vel_IResMgr, created.put());
  if (com::Failed(status) || !created) return 0;
  // Init comes before the move into the cell, so ResMgr() does not hand out a new object on which
  // Init has yet to be called.
  created->Init(tessel::kLoadFromComponent, nullptr);
  *g_resMgr = std::move(created);
  return 1;
}

vel_IResMgr* ResMgr() { return g_resMgr ? g_resMgr->get() : nullptr; }
void FreeResourceManager() { g_resMgr.reset(); }

int LoadKernelData() {
  if (!g_kernel) g_kernel = std::make_unique<KernelDataHolder>();
  com::Ref<vel_IKernelData> created;
  const com::Status status =
      ComCreateInst(tessel::CLSID_KernelData, nullptr, com::kContextInProcess,
                    tessel::IID_vel_IKernelData, created.put());
  if (com::Failed(status) || !created) return 0;
  g_kernel->object = std::move(created);
  std::int32_t size = 0;
  g_kernel->object->QueryDataSize(&size);
  // The copy must hold the whole head record that readers access, whatever size is reported.
  if (size <= 0 || static_cast<std::size_t>(size) < sizeof(_stKernelHead)) return 0;
  g_kernel->data.reset();
  std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow)
                                           std::uint8_t[static_cast<std::size_t>(size)]());
  if (!copy) return 0;
  g_kernel->object->QueryKernelData(reinterpret_cast<_stKernelHead*>(copy.get()));
  g_kernel->data = std::move(copy);
  return 1;
}

// The pointer is borrowed and ends with FreeKernelData or with a reload that replaces the copy.
const _stKernelHead* KernelData() {
  return g_kernel && g_kernel->data ? reinterpret_cast<const _stKernelHead*>(g_kernel->data.get())
                                    : nullptr;
}

void FreeKernelData() { g_kernel.reset(); }

void UnregisterComponents() {
  if (g_components) {
    for (int i = 0; i < g_components->count; ++i) ComUnregSvr(*g_components->rows[i].clsid);
  }
  ComMgrUninit();
}

int QueryText(std::int32_t id, char16_t* buffer, std::int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(capacity) * sizeof(char16_t));
  vel_IResMgr* resMgr = ResMgr();
  if (resMgr == nullptr) return 0;
  char16_t* target = buffer;
  std::int32_t cap = capacity;
  return com::Succeeded(resMgr->QueryTxt(id, &target, &cap)) ? 1 : 0;
}

int PublisherSource() {
  if (g_pubIniPath.empty()) return 0;
  return IniFile::ReadInt(g_pubIniPath, u"PubInfo", u"src", 0);
}

// With 7 and 3, "a=%d&b=%d&c=%d%%" becomes "a=7&b=3&c=0%": `used` counts the placeholders met so
// far and picks the value for each.
std::u16string FormatAddressRow(std::u16string_view row, int first, int second) {
  std::u16string out;
  int used = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    // A '%' in the last position has no partner to look at, so it falls through and is copied.
    if (row[i] == u'%' && i + 1 < row.size()) {
      if (row[i + 1] == u'd') {
        const int value = used == 0 ? first : used == 1 ? second : 0;
        ++used;
        for (const char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c));
        ++i;
        continue;
      }
      if (row[i + 1] == u'%') {
        // Skipping the second '%' keeps it from starting a placeholder of its own: "%%d" gives the
        // text "%d" and uses up no value.
        out.push_back(u'%');
        ++i;
        continue;
      }
    }
    out.push_back(row[i]);
  }
  return out;
}

std::u16string BuildWebAddress(std::int32_t rowId) {
  // Needs no initialiser because QueryText clears the whole buffer before the lookup. The later
  // conversion to a view stops at the first zero unit.
  char16_t row[tessel::kTextUnits];
  if (!QueryText(rowId, row, tessel::kTextUnits)) return {};
  const _stKernelHead* kernel = KernelData();
  const int appId = kernel != nullptr ? kernel->stVerInfo.nAppId : 0;
  return FormatAddressRow(row, appId, PublisherSource());
}

}  // namespace ResourceClient
