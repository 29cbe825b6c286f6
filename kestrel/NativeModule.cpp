#include "kestrel/NativeModule.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace kestrel {
namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#else
constexpr int kMachine = EM_NONE;
#endif

}  // namespace

// The dynamic loader maps a file's segments as its program headers describe them; a truncated or
// damaged file makes it touch pages past the end of the file, which kills the process with a bus
// error instead of failing. So the file is checked first: an ELF shared object of this process's
// class and machine whose program headers and loadable segments lie inside the file.
bool LooksLoadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  ElfW(Ehdr) eh{};
  ok = ok && ::pread(fd, &eh, sizeof(eh), 0) == static_cast<ssize_t>(sizeof(eh));
  ok = ok && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
       eh.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
       eh.e_type == ET_DYN && (kMachine == EM_NONE || eh.e_machine == kMachine) &&
       eh.e_phentsize == sizeof(ElfW(Phdr)) && eh.e_phnum > 0 && eh.e_phnum < 256 &&
       eh.e_phoff < size &&
       eh.e_phoff + static_cast<std::uint64_t>(eh.e_phnum) * sizeof(ElfW(Phdr)) <= size;
  bool anyLoad = false;
  for (int i = 0; ok && i < eh.e_phnum; ++i) {
    ElfW(Phdr) ph{};
    ok = ::pread(fd, &ph, sizeof(ph), static_cast<off_t>(eh.e_phoff + i * sizeof(ph))) ==
         static_cast<ssize_t>(sizeof(ph));
    if (!ok) break;
    if (ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC || ph.p_type == PT_NOTE ||
        ph.p_type == PT_INTERP) {
      ok = ph.p_offset <= size && ph.p_filesz <= size - ph.p_offset &&
           (ph.p_type != PT_LOAD || ph.p_filesz <= ph.p_memsz);
      anyLoad = anyLoad || ph.p_type == PT_LOAD;
    }
  }
  ::close(fd);
  return ok && anyLoad;
}

void* OpenModule(const std::string& path) {
  // RTLD_LOCAL keeps one component's symbols from resolving another's.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* module, const char* name) { return ::dlsym(module, name); }

void CloseModule(void* module) { ::dlclose(module); }

}  // namespace kestrel
