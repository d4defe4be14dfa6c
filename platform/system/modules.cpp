#include "platform/system/modules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/handletable.h"
#include "platform/system/resourcepackage.h"
#include "platform/system/sysutil.h"

namespace {

struct Export {
  std::string name;
  WORD ordinal = 0;
  FARPROC proc = nullptr;
};

struct Module {
  std::u16string name;
  bool alwaysLoaded = false;
  int refs = 0;
  std::vector<Export> exports;
  uintptr_t handle = 0;  // given once, when registered
  // A package file opened by path: its resources, kept for the process
  // like every module's (LoadResource pointers outlive FreeLibrary).
  std::unique_ptr<pv::ResourcePackage> package;
  pv::ResourceSet set{};
};

// Modules are known by generation-tagged handles (never their addresses), so
// a value that is no module's handle, a handle of another kind among them,
// is refused. Registered modules live as long as the process: a module's
// handle stays the same across loads and frees, as callers that compare
// handles expect. `mutex` guards everything here but `program.handle`,
// which is fixed before the registry is reachable.
struct Registry {
  std::mutex mutex;
  Module program;
  std::map<std::u16string, std::unique_ptr<Module>> byKey;  // normalised name → module
  pv::detail::HandleTable<Module> handles{pv::detail::HandleTag::Module};
};

Registry& R() {
  static Registry* r = [] {
    auto* reg = new Registry;
    reg->program.name = u"pravenor";
    reg->program.alwaysLoaded = true;
    reg->program.handle = reg->handles.Add(&reg->program);
    return reg;
  }();
  return *r;
}

// "C:\x\UxTheme.DLL" → "UXTHEME".
std::u16string KeyOf(std::u16string_view name) {
  std::size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  std::u16string key = pv::sys::Upper(name);
  while (!key.empty() && (key.back() == u' ' || key.back() == u'.')) key.pop_back();
  if (key.size() > 4 && key.ends_with(u".DLL")) key.resize(key.size() - 4);
  return key;
}

// Callers hold the registry's lock.
Module* Find(Registry& r, HMODULE h) { return r.handles.Find(reinterpret_cast<uintptr_t>(h)); }

HMODULE Handle(const Module* m) { return reinterpret_cast<HMODULE>(m->handle); }

}  // namespace

namespace {

// Package files are keyed by their whole path, with a first unit no name
// key can have, so "Styles/Office2007.dll" never meets a built-in module.
std::u16string PathKey(std::u16string_view path) {
  std::u16string key = u"\x01";
  for (char16_t c : path) key += c == u'\\' ? u'/' : c;
  return key;
}

bool HasFolder(std::u16string_view name) { return name.find_first_of(u"/\\") != std::u16string_view::npos; }

enum class FileLoad { Missing, Refused, Loaded };

// No real package comes near this (the skin packages are a few MiB): a
// larger file is damaged, and reading it whole would cost the start its
// memory and its time.
constexpr std::size_t kMaxPackageBytes = std::size_t{64} << 20;

// Opens a package file as a resource-only module. The file is read whole
// and checked before anything of it is used; its bytes are data only.
FileLoad LoadPackageFile(std::u16string_view path, HMODULE* out) {
  Registry& r = R();
  const std::u16string key = PathKey(path);
  {
    std::lock_guard<std::mutex> g(r.mutex);
    auto it = r.byKey.find(key);
    if (it != r.byKey.end()) {
      ++it->second->refs;
      *out = Handle(it->second.get());
      return FileLoad::Loaded;
    }
  }
  std::string native = pv::sys::ToUtf8(key.substr(1));
  // Only a regular file is a package: a folder or a device is no library.
  // (Not blocking, so a pipe of that name cannot hold the open.)
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FileLoad::Missing;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileLoad::Missing;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPackageBytes) {
    ::close(fd);
    return FileLoad::Refused;
  }
  // Read straight into the buffer the package keeps: no second copy of the
  // file to fill, copy and free.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  auto bytes = std::make_unique_for_overwrite<BYTE[]>(size ? size : 1);
  std::size_t have = 0;
  while (have < size) {
    const ssize_t n = ::read(fd, bytes.get() + have, size - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // an error, or the file shrank meanwhile
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (have != size) return FileLoad::Refused;
  auto package = std::make_unique<pv::ResourcePackage>();
  if (pv::ReadResourcePackage(std::move(bytes), size, package.get()) != pv::ResourcePackageError::None)
    return FileLoad::Refused;

  Module* added = nullptr;
  {
    std::lock_guard<std::mutex> g(r.mutex);
    auto& slot = r.byKey[key];
    if (slot) {  // another thread opened it meanwhile
      ++slot->refs;
      *out = Handle(slot.get());
      return FileLoad::Loaded;
    }
    auto m = std::make_unique<Module>();
    m->handle = r.handles.Add(m.get());
    if (!m->handle) {
      r.byKey.erase(key);
      return FileLoad::Refused;
    }
    std::size_t slash = native.find_last_of('/');
    m->name = pv::sys::FromUtf8(slash == std::string::npos ? native : native.substr(slash + 1));
    m->package = std::move(package);
    m->set = pv::ResourceSet{nullptr, m->package->entries.data(), m->package->entries.size()};
    m->refs = 1;
    added = m.get();
    slot = std::move(m);
    // Under the lock, so no other caller gets the handle before its
    // resources answer (the resource registry never calls back in here).
    pv::AddResourceSetToModule(Handle(added), &added->set);
  }
  *out = Handle(added);
  return FileLoad::Loaded;
}

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (HasFolder(pv::sys::View(name))) {
    // A path names a package file; only when there is no such file does the
    // name fall back to a built-in module of the same name.
    HMODULE module = nullptr;
    switch (LoadPackageFile(pv::sys::View(name), &module)) {
      case FileLoad::Loaded:
        return module;
      case FileLoad::Refused:
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
      case FileLoad::Missing:
        break;
    }
  }
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.byKey.find(KeyOf(pv::sys::View(name)));
  if (it == r.byKey.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++it->second->refs;
  return Handle(it->second.get());
}

HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) return LoadLibraryW(nullptr);
  std::u16string w = pv::sys::FromUtf8(name);
  return LoadLibraryW(w.c_str());
}

BOOL FreeLibrary(HMODULE module) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  Module* m = Find(r, module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->refs > 0) --m->refs;
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  Registry& r = R();
  if (!name) return Handle(&r.program);
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.byKey.find(KeyOf(pv::sys::View(name)));
  if (it == r.byKey.end() || (!it->second->alwaysLoaded && it->second->refs == 0)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return Handle(it->second.get());
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return GetModuleHandleW(nullptr);
  std::u16string w = pv::sys::FromUtf8(name);
  return GetModuleHandleW(w.c_str());
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  Module* m = Find(r, module ? module : Handle(&r.program));
  if (!m || (!m->alwaysLoaded && m->refs == 0)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!name) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto value = reinterpret_cast<ULONG_PTR>(name);
  for (const auto& e : m->exports) {
    bool match = (value >> 16) == 0 ? (e.ordinal != 0 && e.ordinal == value) : e.name == name;
    if (match && e.proc) return e.proc;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

namespace pv {

HMODULE GetProgramModule() { return Handle(&R().program); }

HMODULE RegisterBuiltinModule(std::u16string_view name, bool alwaysLoaded) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  std::u16string key = KeyOf(name);
  auto& slot = r.byKey[key];
  if (!slot) {
    auto m = std::make_unique<Module>();
    m->handle = r.handles.Add(m.get());
    if (!m->handle) {
      r.byKey.erase(key);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::size_t slash = name.find_last_of(u"/\\");
    m->name = std::u16string(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
    slot = std::move(m);
  }
  if (alwaysLoaded) slot->alwaysLoaded = true;
  return Handle(slot.get());
}

void AddModuleExport(HMODULE module, const char* name, FARPROC proc, WORD ordinal) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  Module* m = Find(r, module);
  if (!m || !name) return;
  for (auto& e : m->exports) {
    if (e.name == name) {
      e.proc = proc;
      e.ordinal = ordinal;
      return;
    }
  }
  m->exports.push_back(Export{name, ordinal, proc});
}

bool GetBuiltinModuleName(HMODULE module, std::u16string* name) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  Module* m = Find(r, module);
  if (!m) return false;
  *name = m->name;
  return true;
}

bool IsLoadedModule(HMODULE module) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mutex);
  Module* m = Find(r, module);
  return m && (m->alwaysLoaded || m->refs > 0);
}

}  // namespace pv
