/*
 * Keeps, for each module, a list of registered resource tables, and answers the find, load, size,
 * enumerate and string calls from them. A lookup turns the caller's type and name into keys,
 * searches a per-module index that is built on first use, and picks a language. The resource
 * handle it returns is simply the address of the table entry, so loading and sizing need no
 * further search. Registered sets, indexes and the framework's resource handle share one state
 * object behind one mutex, and a change to a module's sets must drop its index. The rest converts
 * menus, dialogs, tool bars and dialog initialisation data between bytes and structures, with each
 * reader following the field order of its writer where there is one.
 */
#include "platform/system/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/base/cstring.h"
#include "platform/base/utf.h"
#include "platform/system/locale.h"
#include "platform/system/modules.h"
#include "platform/system/sysutil.h"

namespace {

// A type or name as stored: an id (text empty, isId) or the stored text.
struct Slot {
  // Equality compares all three fields, so the field that does not apply must hold a fixed value:
  // id 0 for a text, an empty view for an id. StoredSlot and WantedSlot both build slots that way.
  // The view borrows its characters from a table entry or a Key.
  bool isId;
  WORD id;
  std::u16string_view text;
  bool operator==(const Slot&) const = default;
};

struct EntryKey {
  Slot type;
  Slot name;
  bool operator==(const EntryKey&) const = default;
};

// Used for the stored entries and for the wanted key alike, so both sides must go through the same
// slots. The type's hash is multiplied before the XOR because a plain XOR is symmetric: type 5
// with name 6 would then hash the same as type 6 with name 5. Collisions are still possible, and
// Candidates compares the full key for that reason.
struct EntryKeyHash {
  static std::size_t Of(const Slot& s) {
    return s.isId ? std::hash<WORD>()(s.id) : std::hash<std::u16string_view>()(s.text) * 31 + 1;
  }
  std::size_t operator()(const EntryKey& k) const { return Of(k.type) * 0x9E3779B97F4A7C15ull ^ Of(k.name); }
};

// A module's entries ordered by the hash of their type and name; entries
// of one hash keep registration order (sets in the order they were added,
// entries in table order), so the language choice sees the candidates
// exactly as a full scan would. One flat array: building it costs a hash
// and a sort, not a node and a list per entry.
struct IndexedEntry {
  std::size_t hash;
  const pv::ResourceEntry* entry;
};
using ModuleIndex = std::vector<IndexedEntry>;

struct State {
  // Guards the three members below. IndexOf and Candidates do not lock, so their callers must hold
  // it for as long as they use the result's link to the index or the sets.
  std::recursive_mutex mutex;
  // Holds the callers' pointers, not copies: a set and its entries must stay in memory while they
  // are listed here.
  std::map<HMODULE, std::vector<const pv::ResourceSet*>> sets;
  // Built when a module is first searched; dropped when its sets change.
  std::map<HMODULE, ModuleIndex> indexes;
  // Null stands for the program's module, which AfxGetResourceHandle puts in its place.
  HINSTANCE resourceHandle = nullptr;
};

// Created on first use, so a set can register itself during static initialisation whatever the
// order of the source files. It is never deleted, so calls made while the program exits still find
// it.
State& St() {
  static auto* s = new State;
  return *s;
}

HMODULE ModuleOrProgram(HMODULE m) { return m ? m : pv::GetProgramModule(); }

// A type or name as the caller gave it.
struct Key {
  bool isId = false;
  WORD id = 0;
  std::u16string text;  // upper-cased
};

// Turns a caller's type or name into an id or an upper-cased text. "#123" becomes id 123, a lone
// "#" stays a text, and "#12a" or "#65536" is refused. A null pointer is refused too, so id 0 can
// be asked for only as "#0".
bool MakeKey(LPCWSTR p, Key* k) {
  if (!p) return false;
  if (IS_INTRESOURCE(p)) {
    k->isId = true;
    k->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
    return true;
  }
  std::u16string_view s = pv::sys::View(p);
  if (s.size() > 1 && s[0] == u'#') {
    unsigned v = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] < u'0' || s[i] > u'9') return false;
      v = v * 10 + (s[i] - u'0');
      // Testing after each digit keeps v at 65535 or less before the next multiplication, so it
      // peaks at 655359 and cannot wrap, however many digits follow.
      if (v > 0xFFFF) return false;
    }
    k->isId = true;
    k->id = static_cast<WORD>(v);
    return true;
  }
  k->isId = false;
  // Table texts are stored in upper case, so converting the wanted text once makes an exact
  // comparison ignore case.
  k->text = pv::sys::Upper(s);
  return true;
}

// An id matches only an entry without a text, and a text only an entry that has one; the number
// beside a stored text is ignored.
bool Matches(const Key& k, const char16_t* text, WORD id) {
  if (k.isId) return !text && id == k.id;
  return text && k.text == text;
}

// The text decides which kind it is. The id beside a text is replaced by 0 so that it cannot spoil
// the comparison with a wanted slot.
Slot StoredSlot(const char16_t* text, WORD id) {
  return text ? Slot{false, 0, std::u16string_view(text)} : Slot{true, id, {}};
}

// The view points into k.text, so the Key must outlive the slot.
Slot WantedSlot(const Key& k) { return k.isId ? Slot{true, k.id, {}} : Slot{false, 0, std::u16string_view(k.text)}; }

// Returns null for a module that never had a set, else its index, built now if there is none. The
// pointer stays good until the index is erased, which happens whenever sets change, so the caller
// must hold the mutex throughout.
const ModuleIndex* IndexOf(HMODULE module) {
  State& s = St();
  auto it = s.sets.find(module);
  if (it == s.sets.end()) return nullptr;
  auto [slot, added] = s.indexes.try_emplace(module);
  if (added) {
    ModuleIndex& index = slot->second;
    // Counting first lets the array be allocated once at its final size.
    std::size_t total = 0;
    for (const pv::ResourceSet* set : it->second) total += set->count;
    index.reserve(total);
    for (const pv::ResourceSet* set : it->second)
      for (std::size_t i = 0; i < set->count; ++i) {
        const pv::ResourceEntry& e = set->entries[i];
        index.push_back({EntryKeyHash()(EntryKey{StoredSlot(e.typeText, e.typeId), StoredSlot(e.nameText, e.nameId)}),
                         &e});
      }
    // The sort must be stable: entries with equal hashes keep registration order, and PickLanguage
    // relies on that when several entries qualify.
    std::stable_sort(index.begin(), index.end(),
                     [](const IndexedEntry& a, const IndexedEntry& b) { return a.hash < b.hash; });
  }
  return &slot->second;
}

// Every entry of a module matching type and name (all languages), in
// registration order; the entries stay valid while the module's sets are
// unchanged.
std::vector<const pv::ResourceEntry*> Candidates(HMODULE module, const Key& type, const Key& name) {
  std::vector<const pv::ResourceEntry*> found;
  const ModuleIndex* index = IndexOf(ModuleOrProgram(module));
  if (!index) return found;
  const EntryKey wanted{WantedSlot(type), WantedSlot(name)};
  const std::size_t hash = EntryKeyHash()(wanted);
  // Finds the start of the run of equal hashes. With hashes 3, 7, 7, 9 and 7 wanted, it starts at
  // the second element and the loop ends at the 9.
  auto at = std::lower_bound(index->begin(), index->end(), hash,
                             [](const IndexedEntry& a, std::size_t h) { return a.hash < h; });
  for (; at != index->end() && at->hash == hash; ++at) {
    const pv::ResourceEntry& e = *at->entry;
    // An equal hash does not prove an equal key, so type and name are compared in full here.
    if (EntryKey{StoredSlot(e.typeText, e.typeId), StoredSlot(e.nameText, e.nameId)} == wanted) found.push_back(&e);
  }
  return found;
}

// The entry in the thread's language, else the nearest one. A name stored
// in one language only is that entry whatever the locale: the locale (read
// from the environment) is looked up only when there is a choice.
const pv::ResourceEntry* PickLanguage(const std::vector<const pv::ResourceEntry*>& c) {
  if (c.empty()) return nullptr;
  if (c.size() == 1) return c.front();
  const WORD preferred = LANGIDFROMLCID(GetThreadLocale());
  // Each pass runs over all candidates before a weaker rule is tried. For a thread language of
  // 0x0807 with 0x0409 and 0x0407 stored, this pass finds nothing and the next one picks 0x0407,
  // because both share primary language 0x07.
  for (auto* e : c)
    if (e->language == preferred) return e;
  // Language 0 is kept out of this pass; neutral entries have their own pass below.
  for (auto* e : c)
    if (e->language && PRIMARYLANGID(e->language) == PRIMARYLANGID(preferred)) return e;
  for (auto* e : c)
    if (e->language == 0) return e;
  for (auto* e : c)
    if (e->language == 0x0409) return e;
  return c.front();
}

// A negative language means that the caller named none, which is why the parameter is an int: each
// WORD value, 0 included, is a real request. The type is checked before the name, so when both are
// malformed the error names the type.
HRSRC Find(HMODULE module, LPCWSTR name, LPCWSTR type, int language) {
  Key t, n;
  if (!MakeKey(type, &t)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!MakeKey(name, &n)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(St().mutex);
  const auto c = Candidates(module, t, n);
  const pv::ResourceEntry* e = nullptr;
  if (language < 0) {
    e = PickLanguage(c);
  } else {
    for (auto* x : c)
      if (x->language == language) e = x;
    // Asking for neutral when no neutral entry exists falls back to the usual choice. A request
    // for another language must match exactly.
    if (!e && language == 0) e = PickLanguage(c);
  }
  if (!e) {
    // Candidates without a chosen entry mean that the resource exists but not in the requested
    // language, so that case gets its own error code.
    SetLastError(c.empty() ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The handle is the entry's own address, so it needs no release and is valid for as long as the
  // set's table is in memory.
  return reinterpret_cast<HRSRC>(const_cast<pv::ResourceEntry*>(e));
}

// Handed to the string class when a set is registered. The null module makes it search the
// resource handle first and then the program.
bool CStringLoader(UINT id, std::u16string& out) { return pv::LoadStringFromModule(nullptr, id, &out); }

// Identity of a type or name for enumeration, in enumeration order.
struct NameSlot {
  const char16_t* text;
  WORD id;
  // Used by std::set both to sort and to drop duplicates: two texts that differ only in case count
  // as one. The names "ABC" and "XYZ" with ids 12 and 3 come out as ABC, XYZ, 3, 12.
  bool operator<(const NameSlot& o) const {
    if ((text != nullptr) != (o.text != nullptr)) return text != nullptr;  // names before ids
    if (text) return pv::sys::CompareNoCase(text, o.text) < 0;
    return id < o.id;
  }
};

LPWSTR AsParam(const NameSlot& s) { return s.text ? const_cast<LPWSTR>(s.text) : MAKEINTRESOURCE(s.id); }

// ---- blob reading ---------------------------------------------------------------------------
struct Reader {
  // Reads forward and never passes `end`. A failed read clears `ok`, which is not set again, so a
  // caller may read several fields and test once, but must test before relying on any of them.
  const BYTE* p;
  const BYTE* end;
  bool ok = true;
  template <typename T>
  T Get() {
    // Compares the remaining byte count instead of forming p + sizeof(T), which could point beyond
    // the buffer.
    if (static_cast<std::size_t>(end - p) < sizeof(T)) {
      ok = false;
      return T{};
    }
    T v;
    // Copied bytewise because a value can start at any address, for instance after an odd number
    // of extra bytes.
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
  }
  // A string is a WORD count of UTF-16 units followed by the units, with no terminator: five units
  // take 2 + 10 = 12 bytes.
  std::u16string Str() {
    WORD n = Get<WORD>();
    if (!ok || static_cast<std::size_t>(end - p) < n * 2u) {
      ok = false;
      return {};
    }
    std::u16string s(n, u'\0');
    std::memcpy(s.data(), p, n * 2u);
    p += n * 2u;
    return s;
  }
};

struct Writer {
  std::vector<BYTE> b;
  template <typename T>
  void Put(T v) {
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
  }
  void Str(const std::u16string& s) {
    // The count and the loop below share the limit of 65535 units, so a longer string is cut and
    // the fields after it still line up.
    Put<WORD>(static_cast<WORD>(std::min<std::size_t>(s.size(), 0xFFFF)));
    for (std::size_t i = 0; i < s.size() && i < 0xFFFF; ++i) Put<char16_t>(s[i]);
  }
  // Overwrites the first eight bytes with the magic and the total size. The caller must have put
  // two DWORD placeholders there before anything else.
  void Finish(const char* magic) {
    std::memcpy(b.data(), magic, 4);
    DWORD size = static_cast<DWORD>(b.size());
    std::memcpy(b.data() + 4, &size, 4);
  }
};

// Reads a count and then the items; a popup's children follow directly after its text, in the same
// form. Items read before a failure stay in the list.
bool ReadMenuItems(Reader& r, std::vector<pv::MenuItemTemplate>* items, int depth) {
  WORD count = r.Get<WORD>();
  // The top level is depth 0, so 33 nested levels are accepted. The limit keeps nesting in the
  // data from exhausting the stack.
  if (!r.ok || depth > 32) return false;
  for (WORD i = 0; i < count; ++i) {
    pv::MenuItemTemplate item;
    item.flags = r.Get<WORD>();
    item.id = r.Get<DWORD>();
    item.text = r.Str();
    if (!r.ok) return false;
    if ((item.flags & pv::kMenuPopup) && !ReadMenuItems(r, &item.children, depth + 1)) return false;
    items->push_back(std::move(item));
  }
  return true;
}

void WriteMenuItems(Writer& w, const std::vector<pv::MenuItemTemplate>& items) {
  w.Put<WORD>(static_cast<WORD>(items.size()));
  for (const auto& item : items) {
    WORD flags = item.flags;
    w.Put<WORD>(flags);
    w.Put<DWORD>(item.id);
    w.Str(item.text);
    // The flag alone decides, even when there are no children: the reader expects a count after
    // every popup, so an empty one must still write 0.
    if (flags & pv::kMenuPopup) WriteMenuItems(w, item.children);
  }
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return Find(module, name, type, -1); }

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  return Find(module, name, type, language);
}

// The module is not needed, since the handle already leads to the entry and its data.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto* e = reinterpret_cast<const pv::ResourceEntry*>(resource);
  // An empty resource still gets a non-null handle.
  static const unsigned char kEmpty[1] = {0};
  return const_cast<unsigned char*>(e->data ? e->data : kEmpty);
}

// LoadResource has already returned the address of the bytes.
LPVOID LockResource(HGLOBAL data) { return data; }

// A result of 0 is also the proper size of an empty resource; only the null handle sets the error.
DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const pv::ResourceEntry*>(resource)->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param) {
  if (!proc) return FALSE;
  std::set<NameSlot> types;
  {
    // The types are collected under the lock and the callback runs after it is released, so a
    // callback may take its time or use the resource functions without holding up other threads.
    std::lock_guard<std::recursive_mutex> g(St().mutex);
    auto it = St().sets.find(ModuleOrProgram(module));
    if (it != St().sets.end())
      for (const pv::ResourceSet* set : it->second)
        for (std::size_t i = 0; i < set->count; ++i)
          types.insert(NameSlot{set->entries[i].typeText, set->entries[i].typeId});
  }
  if (types.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const auto& t : types)
    if (!proc(ModuleOrProgram(module), AsParam(t), param)) return TRUE;
  return TRUE;
}

// Scans the whole table, because the index is ordered by type and name together and cannot be
// searched by type alone. The callback gets `type` back just as the caller passed it.
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
  Key t;
  if (!proc || !MakeKey(type, &t)) return FALSE;
  std::set<NameSlot> names;
  {
    std::lock_guard<std::recursive_mutex> g(St().mutex);
    auto it = St().sets.find(ModuleOrProgram(module));
    if (it != St().sets.end())
      for (const pv::ResourceSet* set : it->second)
        for (std::size_t i = 0; i < set->count; ++i) {
          const auto& e = set->entries[i];
          if (Matches(t, e.typeText, e.typeId)) names.insert(NameSlot{e.nameText, e.nameId});
        }
  }
  if (names.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const auto& n : names)
    if (!proc(ModuleOrProgram(module), type, AsParam(n), param)) return TRUE;
  return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW proc, LONG_PTR param) {
  Key t, n;
  if (!proc || !MakeKey(type, &t) || !MakeKey(name, &n)) return FALSE;
  std::vector<WORD> langs;
  {
    std::lock_guard<std::recursive_mutex> g(St().mutex);
    // Each language is listed once, in registration order; a linear search is enough for such
    // short lists.
    for (auto* e : Candidates(module, t, n))
      if (std::find(langs.begin(), langs.end(), e->language) == langs.end()) langs.push_back(e->language);
  }
  if (langs.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  for (WORD l : langs)
    if (!proc(ModuleOrProgram(module), type, name, l, param)) return TRUE;
  return TRUE;
}

namespace {
// Entry `id % 16` of the string block; false when the block or the entry
// is missing (an empty entry counts as missing).
bool StringFromModule(HMODULE module, UINT id, const char16_t** text, std::size_t* length) {
  // Strings are stored in blocks of 16, numbered from 1. For id 100 the block is (100 >> 4) + 1 =
  // 7 and the entry within it is 100 & 15 = 4.
  HRSRC r = FindResourceW(module, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
  if (!r) return false;
  const auto* e = reinterpret_cast<const pv::ResourceEntry*>(r);
  const BYTE* p = e->data;
  const BYTE* end = p + e->size;
  // Entries vary in length, so the ones before the wanted one must be stepped over, each as a WORD
  // length plus its units. Every step is checked against the block's end.
  for (UINT i = 0; i < (id & 15); ++i) {
    if (end - p < 2) return false;
    WORD n;
    std::memcpy(&n, p, 2);
    if (static_cast<std::size_t>(end - p - 2) < n * 2u) return false;
    p += 2 + n * 2u;
  }
  if (end - p < 2) return false;
  WORD n;
  std::memcpy(&n, p, 2);
  // The text returned points into the resource itself and has no terminator, so the length must go
  // with it.
  if (n == 0 || static_cast<std::size_t>(end - p - 2) < n * 2u) return false;
  *text = reinterpret_cast<const char16_t*>(p + 2);
  *length = n;
  return true;
}
}  // namespace

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max) {
  if (!buffer) return 0;
  const char16_t* text = nullptr;
  std::size_t length = 0;
  if (!StringFromModule(module, id, &text, &length)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    // Leaves a proper empty string behind, provided that the buffer has room for the terminator.
    if (max > 0) buffer[0] = 0;
    return 0;
  }
  // Here `buffer` is really the address of a pointer, so this case must come before anything is
  // copied as characters.
  if (max == 0) {
    *reinterpret_cast<const char16_t**>(buffer) = text;
    return static_cast<int>(length);
  }
  if (max < 0) return 0;
  // One place is kept for the terminator. A string of 10 with max 5 copies 4 units and returns 4;
  // with max 1 it gives an empty string and returns 0.
  std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text, n * 2);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HINSTANCE AfxGetResourceHandle() {
  std::lock_guard<std::recursive_mutex> g(St().mutex);
  return St().resourceHandle ? St().resourceHandle : pv::GetProgramModule();
}

// Passing null goes back to the program's module.
void AfxSetResourceHandle(HINSTANCE module) {
  std::lock_guard<std::recursive_mutex> g(St().mutex);
  St().resourceHandle = module;
}

HINSTANCE AfxGetInstanceHandle() { return pv::GetProgramModule(); }

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
  HINSTANCE first = AfxGetResourceHandle();
  if (FindResourceW(first, name, type)) return first;
  // Searches the program only if it was not the module just tried.
  if (first != pv::GetProgramModule() && FindResourceW(pv::GetProgramModule(), name, type))
    return pv::GetProgramModule();
  return nullptr;
}

namespace pv {

// The pointer is kept and also serves as the set's identity: the same address is not added twice,
// but a second set with equal contents would be.
HMODULE RegisterResourceSet(const ResourceSet* set) {
  if (!set) return nullptr;
  // The module is resolved before the lock is taken, so this mutex is not held during the call
  // into the module registry.
  HMODULE module = set->module ? RegisterBuiltinModule(set->module) : GetProgramModule();
  {
    std::lock_guard<std::recursive_mutex> g(St().mutex);
    auto& list = St().sets[module];
    if (std::find(list.begin(), list.end(), set) == list.end()) list.push_back(set);
    // IndexOf never refreshes an existing index, so without this the new entries would not be
    // found once the module had been searched.
    St().indexes.erase(module);
  }
  PvSetStringResourceLoader(&CStringLoader);
  return module;
}

// A null module is ignored here, whereas in the lookups it means the program.
void AddResourceSetToModule(HMODULE module, const ResourceSet* set) {
  if (!module || !set) return;
  {
    std::lock_guard<std::recursive_mutex> g(St().mutex);
    auto& list = St().sets[module];
    if (std::find(list.begin(), list.end(), set) == list.end()) list.push_back(set);
    St().indexes.erase(module);
  }
  PvSetStringResourceLoader(&CStringLoader);
}

// One set may be listed under several modules, so every list is cleaned and all indexes are
// dropped. An index left behind would still point at the removed entries.
void UnregisterResourceSet(const ResourceSet* set) {
  std::lock_guard<std::recursive_mutex> g(St().mutex);
  for (auto& [m, list] : St().sets) list.erase(std::remove(list.begin(), list.end(), set), list.end());
  St().indexes.clear();
}

// `out` is emptied first, so a failed lookup leaves no earlier text in it. It must not be null.
bool LoadStringFromModule(HMODULE module, UINT id, std::u16string* out) {
  out->clear();
  const char16_t* text = nullptr;
  std::size_t length = 0;
  bool found = module ? StringFromModule(module, id, &text, &length)
                      : (StringFromModule(AfxGetResourceHandle(), id, &text, &length) ||
                         StringFromModule(GetProgramModule(), id, &text, &length));
  if (found) out->assign(text, length);
  return found;
}

// The caller must supply at least 8 readable bytes, the magic and the size, because no length is
// passed in. The result is the header's own figure, not compared with anything.
DWORD TemplateBlobSize(const void* data) {
  if (!data) return 0;
  const BYTE* p = static_cast<const BYTE*>(data);
  if (std::memcmp(p, "PVMN", 4) != 0 && std::memcmp(p, "PVDL", 4) != 0) return 0;
  DWORD size;
  std::memcpy(&size, p + 4, 4);
  return size;
}

bool DecodeMenuResource(const void* data, DWORD size, MenuTemplate* out) {
  // Ten bytes is the smallest menu: 4 of magic, 4 of size and a 2-byte item count.
  if (!data || size < 10 || std::memcmp(data, "PVMN", 4) != 0) return false;
  Reader r{static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size};
  r.p += 4;
  DWORD total = r.Get<DWORD>();
  // The stated size covers the header too: a smaller one would put the end
  // before the reading position.
  if (total > size || total < 8) return false;
  // Narrows the reader to the stated size, so padding after the blob is not taken for items.
  r.end = static_cast<const BYTE*>(data) + total;
  out->items.clear();
  // The items go straight into `out`, so after a failure it may hold part of a menu; use it only
  // when the result is true.
  return ReadMenuItems(r, &out->items, 0) && r.ok;
}

std::vector<BYTE> EncodeMenuResource(const MenuTemplate& menu) {
  Writer w;
  // Two placeholders for the magic and the total size, which Finish fills in once the length is
  // known. A menu without items comes to 10 bytes, just what the decoder requires.
  w.Put<DWORD>(0);
  w.Put<DWORD>(0);
  WriteMenuItems(w, menu.items);
  w.Finish("PVMN");
  return w.b;
}

bool DecodeDialogResource(const void* data, DWORD size, DialogTemplate* out) {
  if (!data || size < 8 || std::memcmp(data, "PVDL", 4) != 0) return false;
  Reader r{static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size};
  r.p += 4;
  DWORD total = r.Get<DWORD>();
  // The stated size covers the header too: a smaller one would put the end
  // before the reading position.
  if (total > size || total < 8) return false;
  r.end = static_cast<const BYTE*>(data) + total;
  // Decoded into a local and moved out at the end, so a refused blob leaves `out` as it was.
  DialogTemplate d;
  d.style = r.Get<DWORD>();
  d.exStyle = r.Get<DWORD>();
  d.x = r.Get<short>();
  d.y = r.Get<short>();
  d.cx = r.Get<short>();
  d.cy = r.Get<short>();
  d.pointSize = r.Get<WORD>();
  d.weight = r.Get<WORD>();
  d.italic = r.Get<BYTE>();
  d.charset = r.Get<BYTE>();
  d.faceName = r.Str();
  d.caption = r.Str();
  d.menu = r.Str();
  d.className = r.Str();
  WORD count = r.Get<WORD>();
  for (WORD i = 0; r.ok && i < count; ++i) {
    DialogItemTemplate it;
    it.style = r.Get<DWORD>();
    it.exStyle = r.Get<DWORD>();
    it.x = r.Get<short>();
    it.y = r.Get<short>();
    it.cx = r.Get<short>();
    it.cy = r.Get<short>();
    it.id = r.Get<DWORD>();
    it.className = r.Str();
    it.text = r.Str();
    WORD extra = r.Get<WORD>();
    // Checks the creation data's length against the bytes left before copying, since this block is
    // taken directly and not through Get.
    if (!r.ok || static_cast<std::size_t>(r.end - r.p) < extra) return false;
    it.extra.assign(r.p, r.p + extra);
    r.p += extra;
    d.items.push_back(std::move(it));
  }
  if (!r.ok) return false;
  *out = std::move(d);
  return true;
}

// The order written here must stay in step with DecodeDialogResource. It is not the order of the
// structure's members: the face name, for one, goes before the caption.
std::vector<BYTE> EncodeDialogResource(const DialogTemplate& d) {
  Writer w;
  w.Put<DWORD>(0);
  w.Put<DWORD>(0);
  w.Put<DWORD>(d.style);
  w.Put<DWORD>(d.exStyle);
  w.Put<short>(d.x);
  w.Put<short>(d.y);
  w.Put<short>(d.cx);
  w.Put<short>(d.cy);
  w.Put<WORD>(d.pointSize);
  w.Put<WORD>(d.weight);
  w.Put<BYTE>(d.italic);
  w.Put<BYTE>(d.charset);
  w.Str(d.faceName);
  w.Str(d.caption);
  w.Str(d.menu);
  w.Str(d.className);
  w.Put<WORD>(static_cast<WORD>(d.items.size()));
  for (const auto& it : d.items) {
    w.Put<DWORD>(it.style);
    w.Put<DWORD>(it.exStyle);
    w.Put<short>(it.x);
    w.Put<short>(it.y);
    w.Put<short>(it.cx);
    w.Put<short>(it.cy);
    w.Put<DWORD>(it.id);
    w.Str(it.className);
    w.Str(it.text);
    w.Put<WORD>(static_cast<WORD>(it.extra.size()));
    w.b.insert(w.b.end(), it.extra.begin(), it.extra.end());
  }
  w.Finish("PVDL");
  return w.b;
}

// This form has no magic or total size, just four WORDs and then the ids: three buttons take 8 + 6
// = 14 bytes. Bytes after the last id are ignored, and `out` changes only on success.
bool DecodeToolBarResource(const void* data, DWORD size, ToolBarTemplate* out) {
  if (!data || size < 8) return false;
  Reader r{static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size};
  ToolBarTemplate t;
  t.version = r.Get<WORD>();
  t.width = r.Get<WORD>();
  t.height = r.Get<WORD>();
  WORD count = r.Get<WORD>();
  for (WORD i = 0; r.ok && i < count; ++i) t.ids.push_back(r.Get<WORD>());
  if (!r.ok) return false;
  *out = std::move(t);
  return true;
}

namespace {
// The list- and combo-box add-string messages, and their older numbers.
constexpr WORD kLbAddString = 0x0180;
constexpr WORD kCbAddString = 0x0143;
constexpr WORD kOldLbAddString = 0x0401;
constexpr WORD kOldCbAddString = 0x0403;
}  // namespace

bool DecodeDialogInitResource(const void* data, DWORD size, std::vector<DialogInitEntry>* out) {
  // Null with size 0 is accepted and gives an empty list, as the loop then never runs.
  if (!data && size) return false;
  const BYTE* begin = static_cast<const BYTE*>(data);
  Reader r{begin, begin + size};
  std::vector<DialogInitEntry> entries;
  while (r.p != r.end) {
    DialogInitEntry e;
    e.controlId = r.Get<WORD>();
    if (!r.ok) return false;
    // Whatever follows the closing 0 is not looked at.
    if (e.controlId == 0) break;
    e.message = r.Get<WORD>();
    DWORD length = r.Get<DWORD>();
    if (!r.ok || static_cast<std::size_t>(r.end - r.p) < length) return false;
    if (e.message == kOldLbAddString) e.message = kLbAddString;
    if (e.message == kOldCbAddString) e.message = kCbAddString;
    // The text stops at its zero (a text stored without one ends with its record).
    std::string_view raw(reinterpret_cast<const char*>(r.p), length);
    // When there is no zero, find returns npos and substr keeps the whole record.
    raw = raw.substr(0, raw.find('\0'));
    if (!AppendUtf8ToUtf16(e.text, raw)) return false;
    // Moves on by the stored length, not the text's, because the text may have ended at an earlier
    // zero.
    r.p += length;
    entries.push_back(std::move(e));
  }
  *out = std::move(entries);
  return true;
}

// Has no header, so Finish is not used.
std::vector<BYTE> EncodeDialogInitResource(const std::vector<DialogInitEntry>& entries) {
  Writer w;
  for (const DialogInitEntry& e : entries) {
    if (e.controlId == 0) continue;  // 0 would end the list
    std::string text = Utf16ToUtf8(e.text);
    w.Put<WORD>(e.controlId);
    w.Put<WORD>(e.message);
    // The length counts the terminating zero: "abc" is stored with length 4, and its record takes
    // 8 + 4 = 12 bytes.
    w.Put<DWORD>(static_cast<DWORD>(text.size() + 1));
    w.b.insert(w.b.end(), text.begin(), text.end());
    w.b.push_back(0);
  }
  // Written even for an empty list, which then is just these two bytes.
  w.Put<WORD>(0);
  return w.b;
}

}  // namespace pv
