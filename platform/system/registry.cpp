#include "platform/system/registry.h"

#include "platform/system/profile.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/paths_internal.h"
#include "platform/system/sysutil.h"

namespace {

using pv::sys::CompareNoCase;
using pv::sys::FromUtf8;
using pv::sys::ToUtf8;
using pv::sys::Upper;

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Value names match without regard to case: hashed and compared folding
// case as they go, so a lookup needs no upper-cased copy of the name.
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const {
    std::size_t h = 1469598103934665603ull;
    for (char16_t c : s) h = (h ^ pv::sys::UpperUnit(c)) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && pv::sys::UpperUnit(a[i]) != pv::sys::UpperUnit(b[i])) return false;
    return true;
  }
};

// A name to be found among a key's subkeys, which are filed under their
// upper-cased names: folded as it is compared, so a lookup makes no
// upper-cased copy.
struct FoldedName {
  std::u16string_view text;
};

// Orders the subkeys' upper-cased names by unit, as std::u16string does,
// and compares a FoldedName as though it had been upper-cased first.
struct UpperLess {
  using is_transparent = void;
  bool operator()(const std::u16string& a, const std::u16string& b) const { return a < b; }
  bool operator()(const std::u16string& upper, FoldedName n) const { return Compare(upper, n.text) < 0; }
  bool operator()(FoldedName n, const std::u16string& upper) const { return Compare(upper, n.text) > 0; }
  static int Compare(std::u16string_view upper, std::u16string_view name) {
    const std::size_t common = upper.size() < name.size() ? upper.size() : name.size();
    for (std::size_t i = 0; i < common; ++i) {
      const char16_t x = upper[i];
      const char16_t y = pv::sys::UpperUnit(name[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    if (upper.size() == name.size()) return 0;
    return upper.size() < name.size() ? -1 : 1;
  }
};

struct Key {
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&&) = default;
  Key& operator=(Key&&) = default;
  // Tears the subtree down without recursion, however deep it is.
  ~Key() { ClearSubkeys(); }

  std::u16string name;
  std::map<std::u16string, std::unique_ptr<Key>, UpperLess> subkeys;  // by upper-cased name

  void ClearSubkeys() {
    std::vector<std::unique_ptr<Key>> doomed;
    for (auto& [upper, sub] : subkeys) doomed.push_back(std::move(sub));
    subkeys.clear();
    while (!doomed.empty()) {
      std::unique_ptr<Key> k = std::move(doomed.back());
      doomed.pop_back();
      for (auto& [upper, sub] : k->subkeys) doomed.push_back(std::move(sub));
      k->subkeys.clear();
    }
  }

  // Values keep the order they were first set in; the index finds them by
  // name, folding case, without a scan (keys can hold thousands of values)
  // and without allocating.
  // An erased value leaves a gap, closed at the next look at them all, so
  // thousands of values erased one by one cost one renumbering.
  const std::vector<Value>& Values() const {
    CloseGaps();
    return values_;
  }
  Value* FindValue(std::u16string_view n) {
    auto it = index_.find(n);
    return it == index_.end() ? nullptr : &values_[it->second];
  }
  void SetValue(Value v) {
    if (Value* found = FindValue(v.name)) {
      found->type = v.type;
      found->data = std::move(v.data);
      return;
    }
    index_.emplace(v.name, values_.size());
    values_.push_back(std::move(v));
  }
  // The same from bytes the caller keeps: a value set again reuses its
  // storage, so a burst of sets of existing values allocates nothing.
  void SetValueBytes(std::u16string_view name, DWORD type, const std::vector<BYTE>& data) {
    if (Value* found = FindValue(name)) {
      found->type = type;
      found->data.assign(data.begin(), data.end());
      return;
    }
    index_.emplace(std::u16string(name), values_.size());
    values_.push_back(Value{std::u16string(name), type, data});
  }
  bool EraseValue(std::u16string_view n) {
    auto it = index_.find(n);
    if (it == index_.end()) return false;
    index_.erase(it);
    ++gaps_;
    return true;
  }
  // Erases those of `names` the key holds in one pass: the rest keep their
  // order and are numbered once. The names erased, in `erased`.
  void EraseValues(const std::vector<std::u16string>& names, std::vector<std::u16string_view>* erased) {
    CloseGaps();
    std::vector<bool> doomed(values_.size(), false);
    bool any = false;
    for (const std::u16string& n : names)
      if (auto it = index_.find(std::u16string_view(n)); it != index_.end() && !doomed[it->second]) {
        doomed[it->second] = true;
        erased->push_back(n);
        any = true;
      }
    if (!any) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (doomed[i]) continue;
      if (kept != i) values_[kept] = std::move(values_[i]);
      ++kept;
    }
    values_.resize(kept);
    index_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) index_.emplace(values_[i].name, i);
  }
  void ClearValues() {
    values_.clear();
    index_.clear();
    gaps_ = 0;
  }
  Key* FindSub(std::u16string_view n) {
    auto it = subkeys.find(FoldedName{n});
    return it == subkeys.end() ? nullptr : it->second.get();
  }

 private:
  // The values the index no longer names are the erased ones.
  void CloseGaps() const {
    if (!gaps_) return;
    constexpr std::size_t kErased = static_cast<std::size_t>(-1);
    std::vector<std::size_t> moved(values_.size(), kErased);
    for (const auto& [name, at] : index_) moved[at] = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (moved[i] == kErased) continue;
      if (kept != i) values_[kept] = std::move(values_[i]);
      moved[i] = kept++;
    }
    values_.resize(kept);
    for (auto& [name, at] : index_) at = moved[at];
    gaps_ = 0;
  }
  mutable std::vector<Value> values_;
  mutable std::unordered_map<std::u16string, std::size_t, NoCaseHash, NoCaseEqual> index_;
  mutable std::size_t gaps_ = 0;
};

constexpr int kRootCount = 2;
// Keys nest at most this many levels below a root, as on Windows.
constexpr std::size_t kMaxDepth = 512;
// A key name is at most this many characters long, as on Windows.
constexpr std::size_t kMaxKeyNameChars = 255;
const char16_t* const kRootNames[kRootCount] = {u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE"};

using KeyPath = std::vector<std::u16string>;

struct Tree {
  Key roots[kRootCount];
  void Clear() {
    for (auto& r : roots) {
      r.ClearSubkeys();
      r.ClearValues();
    }
  }
};

struct Handle {
  int root = 0;
  KeyPath path;
  REGSAM access = 0;
  // The path again, made when a value is first changed through the handle
  // and shared by the changes waiting for the flush.
  std::shared_ptr<const KeyPath> sharedPath;
  // The key the path led to, valid while the store's key generation is
  // `keyGeneration` (keys are only freed by a reload or a deletion).
  Key* key = nullptr;
  unsigned long long keyGeneration = 0;
};

struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  mode_t mode = 0;  // a change of mode alone reads the file again too
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs &&
           mode == o.mode;
  }
};

// How much a call looks at the disk for another process's changes.
enum class DiskLook {
  kSkip,         // memory is read as it is
  kOncePerTurn,  // looked at unless it was since the last idle time or flush asked
  kNow,          // looked at (a flush, under the lock)
};

using Mutation = std::function<LONG(Tree&)>;

// A change waiting for the flush. A value's change keeps only where the
// value is: when the file must be read again first (another process wrote
// it), the value is laid over it as it stands in memory then, or deleted
// when it is gone there. A burst of sets thus keeps no copy of each value,
// and the last set of a value is the one that counts. Creating and
// deleting keys keep their operation.
struct Change {
  Mutation keyChange;  // empty for a value's change
  int root = 0;
  std::size_t pathAt = 0;  // the key's path in Store::pendingPaths
  std::size_t nameAt = 0;  // the value's name in Store::pendingNames
  std::size_t nameLength = 0;
};

struct Store {
  std::recursive_mutex mutex;
  bool loaded = false;
  std::string path;
  Tree tree;
  FileIdentity identity;
  std::unordered_map<ULONG_PTR, Handle> handles;
  ULONG_PTR nextHandle = 0x10000;
  int batchDepth = 0;
  // The threads with a batch open, and how deep each is. A batch's changes
  // are made in memory at once; a flush asked by another thread waits for
  // them to be whole (batchEnded) instead of writing half of them.
  std::unordered_map<std::thread::id, int> batchThreads;
  std::condition_variable_any batchEnded;
  std::function<void()> flushWaitHookForTests;
  std::vector<Change> pending;                               // applied in memory, not yet on disk
  std::u16string pendingNames;                               // the names of the values changed, end to end
  std::vector<std::shared_ptr<const KeyPath>> pendingPaths;  // the keys they are in, each once in a row
  // Some waiting change is more than a key made in passing: the next flush
  // writes.
  bool pendingMustWrite = false;
  // Bumped whenever keys may have been freed, so handles walk again.
  unsigned long long keyGeneration = 1;
  bool flushAtExit = false;
  unsigned long fileWrites = 0;  // successful rewrites, for tests
  // The file's bytes as this process last read or wrote them, while
  // `identity` says the file is still that one: a flush that would write
  // them again writes nothing.
  std::string diskBytes;
  bool diskBytesKnown = false;
  // Whether the next open, creation or first change looks at the disk: set
  // when the program goes idle and when a flush is asked for, so a start-up
  // opening hundreds of keys looks once, not once per key.
  bool diskLookDue = true;
  // The file exists but could not be read: it is kept as it is and every
  // change is refused, so it is never overwritten with less than it holds.
  bool unreadable = false;
  // The last damaged file read, until the program has told the user.
  pv::RegistryDamage damage;
  bool damageToTell = false;
  // The first time the settings could not be saved (a change refused, a
  // write that failed), until the program has told the user; once told,
  // never again in this process.
  pv::RegistryWriteTrouble writeTrouble;
  bool writeTroubleToTell = false;
  bool writeTroubleTold = false;
  // The last write of the file failed (a full disk): what this process
  // changed since is not on disk.
  bool lastSaveFailed = false;
  bool fullDiskForTests = false;
  // Where the last subkey enumeration answered: the next index is one step
  // on, so enumerating a key of n subkeys costs n steps, not n * n / 2.
  // Valid while no key was freed (`generation`) or made (`count`).
  struct EnumCursor {
    const Key* key = nullptr;
    DWORD index = 0;
    decltype(Key::subkeys)::iterator at;
    unsigned long long generation = 0;
    std::size_t count = 0;
  } enumCursor;
};

Store& S() {
  static Store* store = new Store;  // never destroyed: used from atexit paths too
  return *store;
}

FileIdentity Identify(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  id.mode = st.st_mode;
  return id;
}

// ---- text form ------------------------------------------------------------------------

constexpr char kHeader[] = "; Pravenor registry, format 1";
// "registry.txt.probe-<pid>": whether the disk takes a file of the settings' size.
constexpr char kProbeKind[] = ".probe-";

// Bytes that are not UTF-8 are kept: each becomes the unit U+DC00 + byte
// (U+DC80-U+DCFF, never produced by decoding) and is written back as the
// same byte, so a rewrite never replaces text it could not decode.
bool IsKeptByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

std::u16string DecodeKeepingBytes(std::string_view text) {
  // Never more units than bytes: written in place, then cut to length.
  std::u16string out(text.size(), u'\0');
  char16_t* o = out.data();
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned c = b[i];
    if (c < 0x80) {
      *o++ = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned cp = 0, min = 0;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07, min = 0x10000;
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      *o++ = static_cast<char16_t>(0xDC00 + c);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += len;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the UTF-8 of `s` to `out`, the reverse of DecodeKeepingBytes;
// runs of ASCII are copied as they are. Other unpaired surrogates never
// reach it: quoted texts and key names escape them.
void AppendKeepingBytes(std::string& out, std::u16string_view s) {
  std::size_t ascii = 0;
  while (ascii < s.size() && s[ascii] < 0x80) ++ascii;
  if (ascii) {
    const std::size_t at = out.size();
    out.resize(at + ascii);
    char* o = out.data() + at;
    for (std::size_t i = 0; i < ascii; ++i) o[i] = static_cast<char>(s[i]);
  }
  for (std::size_t i = ascii; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<unsigned>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (IsKeptByte(c)) {
      out += static_cast<char>(c - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
}

void AppendHex4(std::u16string& out, char16_t c) {
  static const char16_t* digits = u"0123456789abcdef";
  for (int s = 12; s >= 0; s -= 4) out += digits[(c >> s) & 0xF];
}

bool IsLoneSurrogate(std::u16string_view s, std::size_t i) {
  char16_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF) return !(i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF);
  if (c >= 0xDC00 && c <= 0xDFFF) return !(i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF);
  return false;
}

std::u16string Quote(std::u16string_view s) {
  std::u16string out = u"\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    switch (c) {
      case u'\\':
        out += u"\\\\";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case 0:
        out += u"\\0";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F || (IsLoneSurrogate(s, i) && !IsKeptByte(c))) {
          out += u"\\u";
          AppendHex4(out, c);
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

std::u16string EscapeKeyName(std::u16string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'%' || c < 0x20 || c == 0x7F || (IsLoneSurrogate(s, i) && !IsKeptByte(c))) {
      out += u'%';
      AppendHex4(out, c);
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string BytesAsUnits(const std::vector<BYTE>& d, std::size_t units) {
  std::u16string s(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) s[i] = static_cast<char16_t>(d[2 * i] | (d[2 * i + 1] << 8));
  return s;
}

std::u16string HexBytes(const std::vector<BYTE>& d) {
  std::u16string out;
  static const char16_t* digits = u"0123456789abcdef";
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i) out += u',';
    out += digits[d[i] >> 4];
    out += digits[d[i] & 15];
  }
  return out;
}

std::u16string FormatValue(const Value& v) {
  std::u16string line = v.name.empty() ? std::u16string(u"@") : Quote(v.name);
  line += u'=';
  const auto& d = v.data;
  bool unitsOk = d.size() % 2 == 0 && d.size() >= 2 && d[d.size() - 1] == 0 && d[d.size() - 2] == 0;
  if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && unitsOk) {
    line += v.type == REG_SZ ? u"sz:" : u"expand_sz:";
    line += Quote(BytesAsUnits(d, d.size() / 2 - 1));
    return line;
  }
  if (v.type == REG_MULTI_SZ && unitsOk) {
    // Pretty only when it reads back to the same bytes: non-empty items,
    // each terminated, then one more terminator.
    std::u16string all = BytesAsUnits(d, d.size() / 2);
    std::vector<std::u16string> items;
    std::size_t pos = 0;
    bool ok = true;
    while (pos < all.size() - 1) {
      std::size_t end = all.find(u'\0', pos);
      if (end == pos || end == std::u16string::npos) {
        ok = false;
        break;
      }
      items.push_back(all.substr(pos, end - pos));
      pos = end + 1;
    }
    if (ok && pos == all.size() - 1) {
      line += u"multi_sz:";
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) line += u',';
        line += Quote(items[i]);
      }
      return line;
    }
  }
  if (v.type == REG_DWORD && d.size() == 4) {
    DWORD x = d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<DWORD>(d[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", x);
    line += u"dword:" + FromUtf8(buf);
    return line;
  }
  if (v.type == REG_QWORD && d.size() == 8) {
    unsigned long long x = 0;
    for (int i = 7; i >= 0; --i) x = (x << 8) | d[i];
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", x);
    line += u"qword:" + FromUtf8(buf);
    return line;
  }
  if (v.type == REG_BINARY) {
    line += u"hex:" + HexBytes(d);
    return line;
  }
  line += u"hex(" + FromUtf8(std::to_string(v.type)) + u"):" + HexBytes(d);
  return line;
}

// The common case written straight out: a DWORD under a plain ASCII name
// (what FormatValue would write, without the text round trips).
bool AppendPlainDword(std::string& out, const Value& v) {
  if (v.type != REG_DWORD || v.data.size() != 4 || v.name.empty()) return false;
  for (char16_t c : v.name)
    if (c < 0x20 || c >= 0x7F || c == u'"' || c == u'\\') return false;
  // Written in place: the line's length is known, and a settings save
  // writes thousands of these.
  constexpr char kType[] = "\"=dword:";
  const std::size_t at = out.size();
  out.resize(at + 1 + v.name.size() + sizeof kType - 1 + 8);
  char* p = out.data() + at;
  *p++ = '"';
  for (char16_t c : v.name) *p++ = static_cast<char>(c);
  for (const char* t = kType; *t; ++t) *p++ = *t;
  static const char digits[] = "0123456789abcdef";
  for (int i = 3; i >= 0; --i) {
    *p++ = digits[v.data[i] >> 4];
    *p++ = digits[v.data[i] & 15];
  }
  return true;
}

// The same for a REG_SZ value whose name and text are printable ASCII
// needing no escape: written as FormatValue would write it.
bool AppendPlainText(std::string& out, const Value& v) {
  const auto& d = v.data;
  if (v.type != REG_SZ || v.name.empty() || d.size() < 2 || d.size() % 2 || d[d.size() - 1] || d[d.size() - 2])
    return false;
  auto plain = [](unsigned c) { return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\'; };
  for (char16_t c : v.name)
    if (!plain(c)) return false;
  const std::size_t units = d.size() / 2 - 1;
  for (std::size_t i = 0; i < units; ++i)
    if (d[2 * i + 1] != 0 || !plain(d[2 * i])) return false;
  constexpr char kType[] = "\"=sz:\"";
  const std::size_t at = out.size();
  out.resize(at + 1 + v.name.size() + sizeof kType - 1 + units + 1);
  char* p = out.data() + at;
  *p++ = '"';
  for (char16_t c : v.name) *p++ = static_cast<char>(c);
  for (const char* t = kType; *t; ++t) *p++ = *t;
  for (std::size_t i = 0; i < units; ++i) *p++ = static_cast<char>(d[2 * i]);
  *p = '"';
  return true;
}

// A key and everything below it as the file spells them: depth first,
// keys in name order, without recursion. A root's own line is left out.
void AppendKeyText(std::string& out, const Key& top, std::u16string topName, bool isRoot) {
  struct Pending {
    const Key* key;
    std::u16string fullName;
    bool isRoot;
  };
  std::vector<Pending> stack;
  stack.push_back({&top, std::move(topName), isRoot});
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    const Key& k = *p.key;
    if (!k.Values().empty() || (k.subkeys.empty() && !p.isRoot)) {
      out += "\n[";
      AppendKeepingBytes(out, p.fullName);
      out += "]\n";
      for (const auto& v : k.Values()) {
        if (!AppendPlainDword(out, v) && !AppendPlainText(out, v)) AppendKeepingBytes(out, FormatValue(v));
        out += '\n';
      }
    }
    for (auto it = k.subkeys.rbegin(); it != k.subkeys.rend(); ++it)
      stack.push_back({it->second.get(), p.fullName + u"\\" + EscapeKeyName(it->second->name), false});
  }
}

std::string Serialize(const Tree& t, std::size_t sizeHint = 0) {
  std::string out;
  out.reserve(sizeHint);
  out = kHeader;
  out += "\n; Written by Pravenor. Keys are [ROOT\\path] lines, each followed by its values.\n";
  for (int r = 0; r < kRootCount; ++r) AppendKeyText(out, t.roots[r], kRootNames[r], true);
  return out;
}

// Parser over one UTF-16 line.
struct LineParser {
  std::u16string_view s;
  std::size_t i = 0;
  bool Eat(char16_t c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool EatWord(std::u16string_view w) {
    if (s.substr(i, w.size()) == w) {
      i += w.size();
      return true;
    }
    return false;
  }
  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }
  bool Hex4(char16_t* out) {
    if (i + 4 > s.size()) return false;
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      int h = HexDigit(s[i + k]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    i += 4;
    *out = static_cast<char16_t>(v);
    return true;
  }
  bool Quoted(std::u16string* out) {
    if (!Eat(u'"')) return false;
    out->clear();
    while (i < s.size()) {
      // A run without quote or escape is taken whole.
      std::size_t run = i;
      while (run < s.size() && s[run] != u'"' && s[run] != u'\\') ++run;
      if (run > i) {
        out->append(s.data() + i, run - i);
        i = run;
        continue;
      }
      char16_t c = s[i++];
      if (c == u'"') return true;
      if (c != u'\\') {
        *out += c;
        continue;
      }
      if (i >= s.size()) return false;
      char16_t e = s[i++];
      switch (e) {
        case u'\\':
          *out += u'\\';
          break;
        case u'"':
          *out += u'"';
          break;
        case u'0':
          *out += u'\0';
          break;
        case u'n':
          *out += u'\n';
          break;
        case u'r':
          *out += u'\r';
          break;
        case u't':
          *out += u'\t';
          break;
        case u'u': {
          char16_t u;
          if (!Hex4(&u)) return false;
          *out += u;
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  bool HexList(std::vector<BYTE>* out) {
    out->clear();
    if (i == s.size()) return true;
    for (;;) {
      if (i + 2 > s.size()) return false;
      int a = HexDigit(s[i]), b = HexDigit(s[i + 1]);
      if (a < 0 || b < 0) return false;
      out->push_back(static_cast<BYTE>(a * 16 + b));
      i += 2;
      if (i == s.size()) return true;
      if (!Eat(u',')) return false;
    }
  }
  bool HexNumber(unsigned long long* out, int digits) {
    if (i + static_cast<std::size_t>(digits) != s.size()) return false;
    unsigned long long v = 0;
    for (int k = 0; k < digits; ++k) {
      int h = HexDigit(s[i + k]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    i += static_cast<std::size_t>(digits);
    *out = v;
    return true;
  }
};

void PutUnits(std::vector<BYTE>& d, std::u16string_view s) {
  for (char16_t c : s) {
    d.push_back(static_cast<BYTE>(c & 0xFF));
    d.push_back(static_cast<BYTE>(c >> 8));
  }
}

bool ParseValue(std::u16string_view line, Value* v) {
  LineParser p{line};
  if (p.Eat(u'@')) {
    v->name.clear();
  } else if (!p.Quoted(&v->name)) {
    return false;
  }
  if (!p.Eat(u'=')) return false;
  v->data.clear();
  if (p.EatWord(u"sz:") || p.EatWord(u"expand_sz:")) {
    v->type = line.substr(0, p.i).ends_with(u"expand_sz:") ? REG_EXPAND_SZ : REG_SZ;
    std::u16string text;
    if (!p.Quoted(&text) || p.i != line.size()) return false;
    PutUnits(v->data, text);
    PutUnits(v->data, std::u16string(1, u'\0'));
    return true;
  }
  if (p.EatWord(u"multi_sz:")) {
    v->type = REG_MULTI_SZ;
    std::u16string item;
    while (p.i < line.size()) {
      if (!p.Quoted(&item) || item.empty() || item.find(u'\0') != std::u16string::npos) return false;
      PutUnits(v->data, item);
      PutUnits(v->data, std::u16string(1, u'\0'));
      if (p.i < line.size() && !p.Eat(u',')) return false;
    }
    PutUnits(v->data, std::u16string(1, u'\0'));
    return true;
  }
  if (p.EatWord(u"dword:")) {
    unsigned long long x;
    if (!p.HexNumber(&x, 8)) return false;
    v->type = REG_DWORD;
    for (int k = 0; k < 4; ++k) v->data.push_back(static_cast<BYTE>(x >> (8 * k)));
    return true;
  }
  if (p.EatWord(u"qword:")) {
    unsigned long long x;
    if (!p.HexNumber(&x, 16)) return false;
    v->type = REG_QWORD;
    for (int k = 0; k < 8; ++k) v->data.push_back(static_cast<BYTE>(x >> (8 * k)));
    return true;
  }
  if (p.EatWord(u"hex:")) {
    v->type = REG_BINARY;
    return p.HexList(&v->data);
  }
  if (p.EatWord(u"hex(")) {
    unsigned long type = 0;
    std::size_t start = p.i;
    while (p.i < line.size() && line[p.i] >= u'0' && line[p.i] <= u'9' && p.i - start < 10)
      type = type * 10 + (line[p.i++] - u'0');
    if (p.i == start || type > 0xFFFFFFFFul || !p.EatWord(u"):")) return false;
    v->type = static_cast<DWORD>(type);
    return p.HexList(&v->data);
  }
  return false;
}

bool ParseKeyPath(std::u16string_view inner, int* root, std::vector<std::u16string>* path) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = inner.find(u'\\', start);
    std::u16string_view raw =
        inner.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    std::u16string part;
    if (raw.find(u'%') == std::u16string_view::npos) {
      part.assign(raw);  // nothing escaped
    } else {
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'%') {
          part += raw[i];
          continue;
        }
        LineParser p{raw, i + 1};
        char16_t c;
        // No caller can name a key holding a backslash (nor a null, below).
        if (!p.Hex4(&c) || c == u'\\') return false;
        part += c;
        i += 4;
      }
    }
    if (part.empty() || part.size() > kMaxKeyNameChars || part.find(u'\0') != std::u16string::npos) return false;
    parts.push_back(std::move(part));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  *root = -1;
  for (int r = 0; r < kRootCount; ++r)
    if (parts[0] == kRootNames[r]) *root = r;
  if (*root < 0) return false;
  path->assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
  return true;
}

template <class Names>
Key* Walk(Key* k, const Names& path, bool create, bool* created = nullptr) {
  for (const auto& part : path) {
    Key* sub = k->FindSub(part);
    if (!sub) {
      if (!create) return nullptr;
      auto fresh = std::make_unique<Key>();
      fresh->name = part;
      sub = fresh.get();
      k->subkeys.emplace(Upper(part), std::move(fresh));
      if (created) *created = true;
    }
    k = sub;
  }
  return k;
}

// What a read of the file could not take: the first problem and how many
// lines were dropped.
struct ParseDamage {
  std::string firstReason;
  unsigned droppedLines = 0;
  bool damaged() const { return !firstReason.empty(); }
  void Note(int lineNo, const std::string& what) {
    if (firstReason.empty()) firstReason = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " + what : what;
    if (lineNo > 0) ++droppedLines;
  }
};

// Reads every line that reads and notes the others, so one damaged line
// costs only itself: a value line that does not read is dropped, and so
// are the values under a key line that does not read (they belong to no
// key we know). A file without the header line is read the same way.
void Parse(const std::string& text, Tree* t, ParseDamage* damage) {
  t->Clear();
  if (text.empty()) return;
  std::u16string all = DecodeKeepingBytes(text);
  std::size_t pos = 0;
  int lineNo = 0;
  Key* current = nullptr;
  bool inDroppedKey = false;  // values under a key line that did not read
  while (pos <= all.size()) {
    std::size_t end = all.find(u'\n', pos);
    if (end == std::u16string::npos) end = all.size();
    std::u16string_view line(all.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (lineNo == 1) {
      if (ToUtf8(line) == kHeader) continue;
      damage->Note(0, "the first line is not the registry header");
    }
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      current = nullptr;
      inDroppedKey = true;
      if (line.back() != u']') {
        damage->Note(lineNo, "unterminated key line");
        continue;
      }
      int root;
      std::vector<std::u16string> path;
      if (!ParseKeyPath(line.substr(1, line.size() - 2), &root, &path)) {
        damage->Note(lineNo, "bad key path");
        continue;
      }
      if (path.size() > kMaxDepth) {
        damage->Note(lineNo, "key nested deeper than " + std::to_string(kMaxDepth) + " levels");
        continue;
      }
      current = Walk(&t->roots[root], path, true);
      inDroppedKey = false;
      continue;
    }
    Value v;
    if (!current) {
      damage->Note(lineNo, inDroppedKey ? "value of a key that could not be read" : "value before any key");
      continue;
    }
    if (!ParseValue(line, &v)) {
      damage->Note(lineNo, "bad value line");
      continue;
    }
    current->SetValue(std::move(v));
  }
}

// ---- loading and saving ------------------------------------------------------------

std::string LockPath(const Store& s) { return s.path.substr(0, s.path.rfind('/')) + "/registry.lock"; }

class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    std::string dir = path.substr(0, path.rfind('/'));
    pv::sys::MakeDirectories(dir);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) pv::sys::LockWithinLimit(fd_, path);
  }
  ~FileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }

 private:
  int fd_ = -1;
};

void QueueRewrite(Store& s);

// Keeps a copy of a damaged file beside it (the file itself is rewritten
// from what could be read at the next flush) and says so on stderr. The
// copy holds what the file held, the password among it: owner only.
void KeepDamagedCopy(Store& s, const std::string& text, const ParseDamage& damage) {
  const std::string& path = s.path;
  const std::string aside = pv::DamagedCopyName(path);
  std::string error;
  const bool copied = pv::sys::WriteFileAtomically(aside, text, &error, pv::sys::FileAccess::OwnerOnly);
  const std::string lost = damage.droppedLines == 1
                               ? "1 line that could not be read was left out"
                               : std::to_string(damage.droppedLines) + " lines that could not be read were left out";
  if (copied) {
    pv::sys::ReportProblem("the registry file " + path + " is damaged (" + damage.firstReason +
                           "); the settings that could be read are kept, " + lost +
                           ", and a copy of the file was saved as " + aside + ".");
  } else {
    pv::sys::ReportProblem("the registry file " + path + " is damaged (" + damage.firstReason +
                           "); the settings that could be read are kept, " + lost +
                           "; a copy of the file could not be saved (" + error + ").");
  }
  s.damage = pv::RegistryDamage{path, copied ? aside : std::string(), damage.firstReason, damage.droppedLines};
  s.damageToTell = true;
  // The file is rewritten from what was read at the next flush, so the
  // damage is found and told once. Without a copy it stays as it is until
  // a change of the user's rewrites it.
  if (copied) QueueRewrite(s);
}

// A file (anything but a folder) standing where the settings folder or one
// above it belongs: no setting could ever be saved. The program's own
// folder name is moved aside whole (made again at the next save); a file
// higher up is the user's to sort out, so it stays and nothing can be
// saved. Either way the settings start from their defaults, told once.
void ClearBlockedFolder(Store& s) {
  const std::string folder = s.path.substr(0, s.path.rfind('/'));
  std::string blocker;
  for (std::string at = folder; at.size() > 1; at = at.substr(0, at.rfind('/'))) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) blocker = at;
      break;
    }
    if (errno != ENOTDIR) break;  // missing (made at the first save) or out of reach
  }
  if (blocker.empty()) return;
  const std::string aside = blocker == folder ? pv::DamagedCopyName(folder) : std::string();
  const bool moved = !aside.empty() && ::rename(folder.c_str(), aside.c_str()) == 0;
  const std::string reason = "a file stands where the settings folder belongs";
  pv::sys::ReportProblem("the settings folder " + folder + " cannot be made: " + blocker + " is not a folder; " +
                         (moved ? "it was moved aside unchanged as " + aside + " and the settings start from their defaults."
                                : "the settings read as their defaults and none can be saved."));
  s.damage = pv::RegistryDamage{blocker, moved ? aside : std::string(), reason, 0, true,
                                pv::RegistryTrouble::kFolderBlocked};
  s.damageToTell = true;
}

// Lays the waiting changes over a tree read again, in the order they were
// made: key operations run again, values take what `before` (memory before
// the read) holds for them.
void Replay(Store& s, Tree& before) {
  for (const Change& c : s.pending) {
    if (c.keyChange) {
      c.keyChange(s.tree);
      continue;
    }
    const KeyPath& path = *s.pendingPaths[c.pathAt];
    Key* to = Walk(&s.tree.roots[c.root], path, false);
    if (!to) continue;  // the key is gone from the file: so is the value
    const std::u16string_view name(s.pendingNames.data() + c.nameAt, c.nameLength);
    Key* from = Walk(&before.roots[c.root], path, false);
    if (const Value* v = from ? from->FindValue(name) : nullptr) {
      to->SetValue(*v);
    } else {
      to->EraseValue(name);
    }
  }
}

// Reads the file when it changed since we last saw it. Caller holds the mutex.
// Reads of an open key and changes while others wait to be written skip the
// disk: the file is looked at again by the first key opened or created (or
// first change) after the program went idle or asked for a flush, and when
// the waiting changes are written, which lays them over whatever another
// process stored meanwhile. A file that could not be read is tried every time.
void Refresh(Store& s, DiskLook look) {
  if (s.loaded && !s.unreadable) {
    if (look == DiskLook::kSkip) return;
    if (look == DiskLook::kOncePerTurn && !s.diskLookDue) return;
  }
  if (!s.loaded) {
    s.path = pv::RegistryFilePath();
    s.loaded = true;
    s.identity = FileIdentity{};
    s.tree.Clear();
    s.identity.exists = false;
    s.identity.ino = static_cast<ino_t>(-1);  // force the first read
    ClearBlockedFolder(s);
    pv::sys::RemoveStaleTempFiles(s.path);
    // A probe of a process killed while it asked whether the disk takes
    // the settings (TakesAFileOfTheirSize).
    pv::sys::RemoveStaleTempFiles(s.path, kProbeKind);
  }
  FileIdentity now = Identify(s.path);
  s.diskLookDue = false;
  if (now == s.identity && !s.unreadable) return;
  std::string text;
  // What memory holds now is what the waiting changes are laid over the
  // file from.
  Tree before;
  if (!s.pending.empty())
    for (int r = 0; r < kRootCount; ++r) before.roots[r] = std::move(s.tree.roots[r]);
  s.tree.Clear();
  ++s.keyGeneration;
  bool read = !now.exists || pv::sys::ReadWholeFile(s.path, &text);
  const int readError = read ? 0 : errno;
  const bool forbidden = readError == EACCES || readError == EPERM;
  if (!read && !s.unreadable && (readError == EINVAL || readError == EFBIG || forbidden)) {
    // No settings file (a pipe, a device, a folder, or larger than any
    // the program writes), or one this user may not read: nothing of it is
    // read. It is moved aside whole, never overwritten, told once, and the
    // settings start from their defaults and are saved again. Waiting for
    // its permissions to be mended would leave every setting unsaved.
    const std::string reason = forbidden            ? std::string(std::strerror(readError))
                               : readError == EFBIG ? "larger than " +
                                                          std::to_string(pv::sys::kMaxReadFileBytes >> 20) + " MiB"
                                                    : "not a regular file";
    const std::string aside = pv::DamagedCopyName(s.path);
    const bool moved = ::rename(s.path.c_str(), aside.c_str()) == 0;
    pv::sys::ReportProblem("the registry file " + s.path + (forbidden ? " could not be read (" : " is damaged (") +
                           reason + "); the settings start from their defaults" +
                           (moved ? ", and the file was moved aside unchanged as " + aside + "." : "."));
    s.damage = pv::RegistryDamage{s.path, moved ? aside : std::string(), reason, 0, true,
                                  forbidden ? pv::RegistryTrouble::kUnreadable : pv::RegistryTrouble::kDamaged};
    s.damageToTell = true;
    now = Identify(s.path);
    read = !now.exists || pv::sys::ReadWholeFile(s.path, &text);
  }
  if (!read) {
    // Kept where it is and tried again on the next call (its permissions
    // may be mended meanwhile); reported once.
    if (!s.unreadable)
      pv::sys::ReportProblem("the registry file " + s.path + " could not be read (" + std::strerror(errno) +
                             "); it is kept as it is, the settings read as their defaults and no setting can be " +
                             "saved until the file can be read.");
    s.unreadable = true;
    s.identity = now;
    s.diskBytesKnown = false;
    return;
  }
  s.unreadable = false;
  s.identity = now;
  ParseDamage damage;
  if (now.exists) Parse(text, &s.tree, &damage);
  // Changes of an open batch are laid over what another process stored.
  Replay(s, before);
  if (damage.damaged()) KeepDamagedCopy(s, text, damage);
  s.diskBytes = std::move(text);
  s.diskBytesKnown = now.exists;
}

// Writes the tree unless the file (as `s.identity` found it just now)
// already holds exactly its bytes and is private: changes that came back
// to what is stored cost no durable rewrite.
// Keeps the first trouble of the process for the program to tell.
void NoteWriteTrouble(Store& s, const std::string& file, const std::string& reason) {
  if (s.writeTroubleTold || s.writeTroubleToTell) return;
  // A file where the settings folder belongs, not moved aside, is told as
  // such, with the settings not saved.
  if (s.damage.trouble == pv::RegistryTrouble::kFolderBlocked && s.damage.copy.empty() && !s.damage.file.empty())
    return;
  s.writeTrouble = pv::RegistryWriteTrouble{file, reason};
  s.writeTroubleToTell = true;
}

LONG Save(Store& s) {
  std::string text = Serialize(s.tree, static_cast<std::size_t>(s.identity.size) + 4096);
  if (s.diskBytesKnown && s.identity.exists && (s.identity.mode & 077) == 0 && text == s.diskBytes)
    return ERROR_SUCCESS;
  std::string error;
  pv::sys::MakeDirectories(s.path.substr(0, s.path.rfind('/')));
  // Private whatever its mode was: the settings hold passwords.
  const bool written = s.fullDiskForTests
                           ? (error = "cannot write " + s.path + ": " + std::strerror(ENOSPC), false)
                           : pv::sys::WriteFileAtomically(s.path, text, &error, pv::sys::FileAccess::OwnerOnly);
  if (!written) {
    pv::sys::ReportProblem("could not save the registry: " + error);
    // The system's reason, without the temporary file's name.
    const std::size_t colon = error.rfind(": ");
    NoteWriteTrouble(s, s.path, colon == std::string::npos ? error : error.substr(colon + 2));
    s.lastSaveFailed = true;
    s.identity.ino = static_cast<ino_t>(-1);  // re-read what is really on disk
    s.diskBytesKnown = false;
    return static_cast<LONG>(ERROR_CANTWRITE);
  }
  s.lastSaveFailed = false;
  s.identity = Identify(s.path);
  s.diskBytes = std::move(text);
  s.diskBytesKnown = s.identity.exists;
  ++s.fileWrites;
  return ERROR_SUCCESS;
}

// Whether the file could be written now: its folder exists (or can be made)
// and takes new files. A batch checks this before it accepts a change, so a
// change that could never reach the disk is refused at once instead of
// being answered as stored.
// A folder that does not take files is kept for the program to tell.
bool CanSave(Store& s) {
  std::string folder = s.path.substr(0, s.path.rfind('/'));
  if (pv::sys::MakeDirectories(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  NoteWriteTrouble(s, folder, std::strerror(errno));
  return false;
}

// Which waiting changes a flush writes.
enum class FlushWhat {
  kChanges,     // idle time, a batch's end: nothing when only keys made in passing wait
  kEverything,  // RegFlushKey and the exit
};

LONG FlushPending(Store& s, FlushWhat what) {
  if (s.pending.empty()) return ERROR_SUCCESS;
  if (!s.pendingMustWrite && what == FlushWhat::kChanges) return ERROR_SUCCESS;
  FileLock lock(LockPath(s));
  Refresh(s, DiskLook::kNow);  // replays pending over a changed file
  // A file that turned unreadable meanwhile is never overwritten; the
  // waiting changes are lost, and Refresh has said why.
  LONG r = s.unreadable ? static_cast<LONG>(ERROR_CANTREAD) : Save(s);
  s.pending.clear();
  s.pendingNames.clear();
  s.pendingPaths.clear();
  s.pendingMustWrite = false;
  return r;
}

// Whether a batch of another thread is open: its changes are in memory,
// and the file would take them only in part.
bool OtherThreadsBatchOpen(const Store& s) {
  const std::size_t own = s.batchThreads.count(std::this_thread::get_id());
  return s.batchThreads.size() > own;
}

// Before a flush of everything: waits until no other thread is in the
// middle of a batch, so the file takes only whole batches. A thread with a
// batch of its own open does not wait (two such threads would wait for
// each other): its flush is left to the end of the last batch, which
// writes everything. False when the flush is left so. Caller holds the
// mutex once, through `guard`.
bool AwaitOtherThreadsBatches(Store& s, std::unique_lock<std::recursive_mutex>& guard) {
  if (!OtherThreadsBatchOpen(s)) return true;
  if (s.batchThreads.count(std::this_thread::get_id())) return false;
  if (s.flushWaitHookForTests) s.flushWaitHookForTests();
  s.batchEnded.wait(guard, [&s] { return !OtherThreadsBatchOpen(s); });
  return true;
}

void FlushAtExit() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  FlushPending(s, FlushWhat::kEverything);
}

void FlushAtExitFromNowOn(Store& s) {
  if (s.flushAtExit) return;
  s.flushAtExit = true;
  std::atexit(&FlushAtExit);
}

// Applies a change in memory and keeps it for the next flush (the end of
// the outermost batch, RegFlushKey, the program's idle
// time or its exit), so a burst of changes costs one write of the file.
// The first change of a flush's group checks that the file could be
// written now and is refused at once when it could not.
// Whether a change may be made now: the file reads, and the first change
// of a flush's group finds that the file could be written.
// A change that must be written (`mustWrite`) is checked again when only
// keys made in passing wait before it.
LONG BeginChange(Store& s, bool mustWrite = true) {
  Refresh(s, DiskLook::kOncePerTurn);
  if (s.unreadable) return static_cast<LONG>(ERROR_CANTREAD);
  const bool firstOfGroup = s.pending.empty() || (mustWrite && !s.pendingMustWrite);
  if (firstOfGroup && !CanSave(s)) return static_cast<LONG>(ERROR_CANTWRITE);
  return ERROR_SUCCESS;
}

// A key made by a reader (`inPassing`: created asking no right to write)
// waits for the next write or the exit instead of causing a write itself.
LONG Mutate(Mutation m, bool inPassing = false) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  LONG r = BeginChange(s, !inPassing);
  if (r != ERROR_SUCCESS) return r;
  r = m(s.tree);
  if (r != ERROR_SUCCESS) return r;
  s.pending.push_back(Change{std::move(m)});
  if (!inPassing) s.pendingMustWrite = true;
  FlushAtExitFromNowOn(s);
  return r;
}

// Keeps a value's change (already made in memory) for the next flush.
void KeepValueChange(Store& s, int root, const std::shared_ptr<const KeyPath>& path, std::u16string_view name) {
  if (s.pendingPaths.empty() || s.pendingPaths.back() != path) s.pendingPaths.push_back(path);
  s.pending.push_back(Change{{}, root, s.pendingPaths.size() - 1, s.pendingNames.size(), name.size()});
  s.pendingNames.append(name);
  s.pendingMustWrite = true;
  FlushAtExitFromNowOn(s);
}

// The next flush rewrites the file even when nothing changed (a damaged
// file is replaced by what could be read of it).
void QueueRewrite(Store& s) {
  s.pending.push_back(Change{[](Tree&) { return static_cast<LONG>(ERROR_SUCCESS); }});
  s.pendingMustWrite = true;
  FlushAtExitFromNowOn(s);
}

// ---- handles ------------------------------------------------------------------------

int RootIndex(HKEY k) {
  if (k == HKEY_CURRENT_USER) return 0;
  if (k == HKEY_LOCAL_MACHINE) return 1;
  return -1;
}

// Resolves a handle to its root and path. ERROR_INVALID_HANDLE for unknown
// handles.
LONG Resolve(Store& s, HKEY key, Handle* out) {
  int root = RootIndex(key);
  if (root >= 0) {
    out->root = root;
    out->path.clear();
    out->access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  auto it = s.handles.find(reinterpret_cast<ULONG_PTR>(key));
  if (it == s.handles.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  *out = it->second;
  return ERROR_SUCCESS;
}

// Splits "a\b\c" into names (views of `subKey`); false for empty names or
// a leading backslash.
bool SplitSubKey(LPCWSTR subKey, std::vector<std::u16string_view>* parts) {
  parts->clear();
  std::u16string_view s = pv::sys::View(subKey);
  if (!s.empty() && s.back() == u'\\') s.remove_suffix(1);
  if (s.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = s.find(u'\\', start);
    std::u16string_view part =
        s.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (part.empty() || part.size() > kMaxKeyNameChars) return false;
    parts->emplace_back(part);
    if (end == std::u16string_view::npos) return true;
    start = end + 1;
  }
}

HKEY NewHandle(Store& s, Handle h) {
  ULONG_PTR id = s.nextHandle;
  s.nextHandle += 4;
  s.handles.emplace(id, std::move(h));
  return reinterpret_cast<HKEY>(id);
}

// Looks up the key a handle stands for (ERROR_KEY_DELETED when it is gone).
// A handle keeps the key it found until keys may have been freed.
// `*h` (when asked for) is the handle itself, or a root's, valid until the
// next handle is made or closed.
LONG KeyOf(Store& s, HKEY key, Key** out, const Handle** h = nullptr) {
  int root = RootIndex(key);
  if (root >= 0) {
    static const Handle kRoots[kRootCount] = {Handle{0, {}, KEY_ALL_ACCESS}, Handle{1, {}, KEY_ALL_ACCESS}};
    if (h) *h = &kRoots[root];
    *out = &s.tree.roots[root];
    return ERROR_SUCCESS;
  }
  auto it = s.handles.find(reinterpret_cast<ULONG_PTR>(key));
  if (it == s.handles.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  Handle& found = it->second;
  if (!found.key || found.keyGeneration != s.keyGeneration) {
    found.key = Walk(&s.tree.roots[found.root], found.path, false);
    found.keyGeneration = s.keyGeneration;
  }
  if (h) *h = &found;
  if (!found.key) return static_cast<LONG>(ERROR_KEY_DELETED);
  *out = found.key;
  return ERROR_SUCCESS;
}

// A handle on the key `parts` below `base`, which `key` (when known) is in
// the tree as it stands now: the handle's first use need not walk to it.
HKEY NewHandleBelow(Store& s, const Handle& base, const std::vector<std::u16string_view>& parts, REGSAM access,
                    Key* key) {
  Handle h;
  h.root = base.root;
  h.path.reserve(base.path.size() + parts.size());
  h.path = base.path;
  for (std::u16string_view part : parts) h.path.emplace_back(part);
  h.access = access;
  h.key = key;
  h.keyGeneration = key ? s.keyGeneration : 0;
  return NewHandle(s, std::move(h));
}

// Where a value change goes: the handle's root, its path (shared with the
// changes waiting for the flush, not copied per change) and its access.
struct ChangeSite {
  int root = 0;
  const std::shared_ptr<const KeyPath>* path = nullptr;  // the handle's, valid while the handle is
  REGSAM access = 0;
};

LONG SiteOf(Store& s, HKEY key, Key** k, ChangeSite* site) {
  LONG r = KeyOf(s, key, k);
  if (r != ERROR_SUCCESS) return r;
  int root = RootIndex(key);
  if (root >= 0) {
    static const std::shared_ptr<const KeyPath> kRootPath = std::make_shared<const KeyPath>();
    *site = ChangeSite{root, &kRootPath, KEY_ALL_ACCESS};
    return ERROR_SUCCESS;
  }
  Handle& h = s.handles.find(reinterpret_cast<ULONG_PTR>(key))->second;  // KeyOf found it
  if (!h.sharedPath) h.sharedPath = std::make_shared<const KeyPath>(h.path);
  *site = ChangeSite{h.root, &h.sharedPath, h.access};
  return ERROR_SUCCESS;
}

// Copies `size` bytes to a caller's buffer with the usual rules.
LONG CopyOut(const std::vector<BYTE>& d, LPBYTE data, LPDWORD dataBytes) {
  if (!dataBytes) return data ? static_cast<LONG>(ERROR_INVALID_PARAMETER) : static_cast<LONG>(ERROR_SUCCESS);
  DWORD need = static_cast<DWORD>(d.size());
  if (data) {
    if (*dataBytes < need) {
      *dataBytes = need;
      return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (need) std::memcpy(data, d.data(), need);
  }
  *dataBytes = need;
  return ERROR_SUCCESS;
}

// Copies a name into a buffer of *chars characters (terminator included);
// *chars becomes the length without the terminator.
LONG CopyName(const std::u16string& n, LPWSTR buf, LPDWORD chars) {
  if (!buf || !chars) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  if (n.size() + 1 > *chars) {
    *chars = static_cast<DWORD>(n.size());
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  std::memcpy(buf, n.data(), n.size() * 2);
  buf[n.size()] = 0;
  *chars = static_cast<DWORD>(n.size());
  return ERROR_SUCCESS;
}

std::vector<std::u16string> Concat(const std::vector<std::u16string>& a, const std::vector<std::u16string_view>& b) {
  std::vector<std::u16string> r;
  r.reserve(a.size() + b.size());
  r = a;
  for (std::u16string_view part : b) r.emplace_back(part);
  return r;
}

// The parts of a subkey, kept from call to call: a start opens hundreds of
// keys, and the views need no storage of their own.
std::vector<std::u16string_view>& PartsBuffer() {
  thread_local std::vector<std::u16string_view> parts;
  return parts;
}

}  // namespace

// ---- API --------------------------------------------------------------------------------

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  if (subKey && subKey[0] == u'\\') return static_cast<LONG>(ERROR_BAD_PATHNAME);
  std::vector<std::u16string_view>& parts = PartsBuffer();
  if (!SplitSubKey(subKey, &parts)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kOncePerTurn);
  const Handle* base;
  Key* k;
  LONG r = KeyOf(s, key, &k, &base);
  if (r != ERROR_SUCCESS) return r;
  if (base->path.size() + parts.size() > kMaxDepth) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  // The handle's key was found just now in the tree as it stands.
  Key* found = Walk(k, parts, false);
  const bool exists = found != nullptr;
  if (!exists) {
    int root = base->root;
    std::vector<std::u16string> full = Concat(base->path, parts);
    // A reader's key (loading a section makes its key): asked without the
    // right to write, it reads the same whether written now or later.
    const bool inPassing = (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) == 0;
    r = Mutate(
        [root, full](Tree& t) {
          Walk(&t.roots[root], full, true);
          return static_cast<LONG>(ERROR_SUCCESS);
        },
        inPassing);
    if (r != ERROR_SUCCESS) return r;
    // The change may have read the file again: the handle finds its key
    // when first used.
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
    *result = NewHandle(s, Handle{root, std::move(full), access});
    return ERROR_SUCCESS;
  }
  if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
  *result = NewHandleBelow(s, *base, parts, access, found);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return RegCreateKeyExW(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  if (subKey && subKey[0] == u'\\') return static_cast<LONG>(ERROR_BAD_PATHNAME);
  std::vector<std::u16string_view>& parts = PartsBuffer();
  if (!SplitSubKey(subKey, &parts)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kOncePerTurn);
  const Handle* base;
  Key* k;
  LONG r = KeyOf(s, key, &k, &base);
  if (r != ERROR_SUCCESS) return r;
  Key* found = Walk(k, parts, false);
  if (!found) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  *result = NewHandleBelow(s, *base, parts, access, found);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return RegOpenKeyExW(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0 || key == HKEY_CLASSES_ROOT || key == HKEY_USERS) return ERROR_SUCCESS;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  if (!s.handles.erase(reinterpret_cast<ULONG_PTR>(key))) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  // Closing a key does not write: a save closes many keys in a row, and
  // each write is a durable rewrite of the whole file. The changes reach
  // the disk at the next idle time, RegFlushKey, a batch's end or exit.
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  Store& s = S();
  std::unique_lock<std::recursive_mutex> guard(s.mutex);
  Handle h;
  LONG r = Resolve(s, key, &h);
  if (r != ERROR_SUCCESS) return r;
  if (!AwaitOtherThreadsBatches(s, guard)) return ERROR_SUCCESS;
  s.diskLookDue = true;
  return FlushPending(s, FlushWhat::kEverything);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataBytes) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k;
  LONG r = KeyOf(s, key, &k);
  if (r != ERROR_SUCCESS) return r;
  Value* v = k->FindValue(pv::sys::View(valueName));
  if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  if (type) *type = v->type;
  return CopyOut(v->data, data, dataBytes);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataBytes) {
  if (!data && dataBytes) return static_cast<LONG>(ERROR_NOACCESS);
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  LONG r = BeginChange(s);
  if (r != ERROR_SUCCESS) return r;
  ChangeSite site;
  Key* k;
  r = SiteOf(s, key, &k, &site);
  if (r != ERROR_SUCCESS) return r;
  if (!(site.access & KEY_SET_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  // The bytes are put together in a kept buffer: setting a value again
  // reuses its storage.
  thread_local std::vector<BYTE> bytes;
  bytes.assign(data, data + dataBytes);
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    if (bytes.size() % 2) bytes.push_back(0);
    std::size_t units = bytes.size() / 2;
    bool terminated = units >= 1 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0;
    if (!terminated) bytes.insert(bytes.end(), {0, 0});
    if (type == REG_MULTI_SZ) {
      units = bytes.size() / 2;
      bool doubled = units >= 2 && bytes[bytes.size() - 3] == 0 && bytes[bytes.size() - 4] == 0;
      if (!doubled && units >= 2) bytes.insert(bytes.end(), {0, 0});
    }
  }
  const std::u16string_view name = pv::sys::View(valueName);
  // A value set to what it already holds changes nothing, so it costs no
  // rewrite of the file (a start-up stores back much of what it read).
  if (const Value* held = k->FindValue(name); held && held->type == type && held->data == bytes)
    return ERROR_SUCCESS;
  k->SetValueBytes(name, type, bytes);
  KeepValueChange(s, site.root, *site.path, name);
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kOncePerTurn);
  ChangeSite site;
  Key* k;
  LONG r = SiteOf(s, key, &k, &site);
  if (r != ERROR_SUCCESS) return r;
  if (!(site.access & KEY_SET_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  const std::u16string_view name = pv::sys::View(valueName);
  if (!k->FindValue(name)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  r = BeginChange(s);
  if (r != ERROR_SUCCESS) return r;
  r = SiteOf(s, key, &k, &site);  // the file may have been read again
  if (r != ERROR_SUCCESS) return r;
  if (!k->EraseValue(name)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  KeepValueChange(s, site.root, *site.path, name);
  return ERROR_SUCCESS;
}

namespace pv {

LONG RegDeleteValues(HKEY key, const std::vector<std::u16string>& names) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kOncePerTurn);
  ChangeSite site;
  Key* k;
  LONG r = SiteOf(s, key, &k, &site);
  if (r != ERROR_SUCCESS) return r;
  if (!(site.access & KEY_SET_VALUE)) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  if (std::none_of(names.begin(), names.end(), [&](const std::u16string& n) { return k->FindValue(n) != nullptr; }))
    return ERROR_SUCCESS;
  r = BeginChange(s);
  if (r != ERROR_SUCCESS) return r;
  r = SiteOf(s, key, &k, &site);  // the file may have been read again
  if (r != ERROR_SUCCESS) return r;
  std::vector<std::u16string_view> erased;
  k->EraseValues(names, &erased);
  for (std::u16string_view name : erased) KeepValueChange(s, site.root, *site.path, name);
  return ERROR_SUCCESS;
}

LONG RegVisitValues(HKEY key,
                    const std::function<void(std::u16string_view name, DWORD type, const BYTE* data, DWORD bytes)>& visit) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k;
  LONG r = KeyOf(s, key, &k);
  if (r != ERROR_SUCCESS) return r;
  for (const Value& v : k->Values()) visit(v.name, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
  return ERROR_SUCCESS;
}

}  // namespace pv

namespace {
LONG DeleteKeyImpl(HKEY key, LPCWSTR subKey, bool recursive, bool emptyMeansSelf) {
  std::vector<std::u16string_view> parts;
  if (!SplitSubKey(subKey, &parts)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kOncePerTurn);
  const Handle* found;
  Key* k;
  LONG r = KeyOf(s, key, &k, &found);
  if (r != ERROR_SUCCESS) return r;
  const Handle h = *found;
  if (parts.empty()) {
    if (!emptyMeansSelf) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // Empties the key itself (its values and subkeys).
    return Mutate([h](Tree& t) {
      Key* target = Walk(&t.roots[h.root], h.path, false);
      if (!target) return static_cast<LONG>(ERROR_KEY_DELETED);
      target->ClearValues();
      target->ClearSubkeys();
      ++S().keyGeneration;
      return static_cast<LONG>(ERROR_SUCCESS);
    });
  }
  Key* victim = Walk(k, parts, false);
  if (!victim) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  if (!recursive && !victim->subkeys.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  std::vector<std::u16string> full = Concat(h.path, parts);
  int root = h.root;
  return Mutate([root, full](Tree& t) {
    std::vector<std::u16string> parentPath(full.begin(), full.end() - 1);
    Key* parent = Walk(&t.roots[root], parentPath, false);
    if (!parent || !parent->FindSub(full.back())) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    parent->subkeys.erase(Upper(full.back()));
    ++S().keyGeneration;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}
}  // namespace

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKeyImpl(key, subKey, false, false); }
LONG RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM, DWORD) { return DeleteKeyImpl(key, subKey, false, false); }
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteKeyImpl(key, subKey, true, true); }
DWORD SHDeleteKeyW(HKEY key, LPCWSTR subKey) { return static_cast<DWORD>(DeleteKeyImpl(key, subKey, true, false)); }

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPWSTR keyClass, LPDWORD classChars,
                   PFILETIME lastWrite) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k;
  LONG r = KeyOf(s, key, &k);
  if (r != ERROR_SUCCESS) return r;
  if (index >= k->subkeys.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
  Store::EnumCursor& cursor = s.enumCursor;
  const bool onward = cursor.key == k && cursor.generation == s.keyGeneration &&
                      cursor.count == k->subkeys.size() && index >= cursor.index;
  auto it = onward ? cursor.at : k->subkeys.begin();
  std::advance(it, onward ? index - cursor.index : index);
  cursor = {k, index, it, s.keyGeneration, k->subkeys.size()};
  r = CopyName(it->second->name, name, nameChars);
  if (r != ERROR_SUCCESS) return r;
  if (keyClass && classChars && *classChars) keyClass[0] = 0;
  if (classChars) *classChars = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameChars) {
  return RegEnumKeyExW(key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataBytes) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k;
  LONG r = KeyOf(s, key, &k);
  if (r != ERROR_SUCCESS) return r;
  if (index >= k->Values().size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
  const Value& v = k->Values()[index];
  r = CopyName(v.name, name, nameChars);
  if (r != ERROR_SUCCESS) return r;
  if (type) *type = v.type;
  return CopyOut(v.data, data, dataBytes);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                      LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                      LPDWORD securityDescriptor, PFILETIME lastWrite) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k;
  LONG r = KeyOf(s, key, &k);
  if (r != ERROR_SUCCESS) return r;
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& [u, sub] : k->subkeys) maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(sub->name.size()));
  for (const auto& v : k->Values()) {
    maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
    maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
  }
  if (keyClass && classChars && *classChars) keyClass[0] = 0;
  if (classChars) *classChars = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(k->subkeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = maxSub;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = static_cast<DWORD>(k->Values().size());
  if (maxValueNameLen) *maxValueNameLen = maxName;
  if (maxValueLen) *maxValueLen = maxData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

namespace pv {

RegistryWriteBatch::RegistryWriteBatch() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  ++s.batchDepth;
  ++s.batchThreads[std::this_thread::get_id()];
}

RegistryWriteBatch::~RegistryWriteBatch() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  // A reset for tests may have forgotten the batch meanwhile.
  if (s.batchDepth > 0) --s.batchDepth;
  if (auto own = s.batchThreads.find(std::this_thread::get_id()); own != s.batchThreads.end() && --own->second == 0) {
    s.batchThreads.erase(own);
    // This thread's batch is whole: a flush another thread asked for meanwhile may write.
    s.batchEnded.notify_all();
  }
  if (s.batchDepth == 0) FlushPending(s, FlushWhat::kChanges);
}

LONG FlushRegistry() {
  // The INI files' waiting changes go at the same moments (idle time, the
  // application's exit); their failures are reported on stderr.
  FlushProfiles();
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  // A turn of the message loop ends here: the next key opened looks for
  // another process's changes again.
  s.diskLookDue = true;
  return s.batchDepth == 0 ? FlushPending(s, FlushWhat::kChanges) : static_cast<LONG>(ERROR_SUCCESS);
}

std::string RegistryFilePath() { return sys::ConfigFolder() + "/registry.txt"; }

std::string RegistryKeyText(HKEY key) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  Key* k = nullptr;
  const Handle* h = nullptr;
  if (KeyOf(s, key, &k, &h) != ERROR_SUCCESS) return std::string();
  // Named as the file names it: the keys' own spelling, from the root.
  std::u16string name = kRootNames[h->root];
  Key* walk = &s.tree.roots[h->root];
  for (const std::u16string& part : h->path) {
    walk = walk->FindSub(part);
    if (!walk) return std::string();
    name += u"\\" + EscapeKeyName(walk->name);
  }
  std::string out;
  AppendKeyText(out, *k, std::move(name), h->path.empty());
  return out;
}

// Whether the settings folder takes a file as large as the settings now
// (a full disk does not): one is written beside them, flushed and removed.
bool TakesAFileOfTheirSize(Store& s) {
  const std::string probe = s.path + kProbeKind + std::to_string(::getpid());
  const std::string bytes(Serialize(s.tree, static_cast<std::size_t>(s.identity.size) + 4096).size(), ';');
  int error = s.fullDiskForTests ? ENOSPC : 0;
  if (!error) {
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
    } else {
      std::size_t done = 0;
      while (!error && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
      }
      if (!error && ::fsync(fd) != 0) error = errno;
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  if (error) NoteWriteTrouble(s, s.path, std::strerror(error));
  return !error;
}

bool RegistryCanSave() {
  Store& s = S();
  std::unique_lock<std::recursive_mutex> guard(s.mutex);
  // What waits is written below: only whole batches.
  if (!AwaitOtherThreadsBatches(s, guard)) return !s.unreadable && !s.lastSaveFailed && CanSave(s);
  Refresh(s, DiskLook::kNow);
  if (s.unreadable || !CanSave(s)) return false;
  // What waits goes now; a write of the file answers for the disk.
  const unsigned long written = s.fileWrites;
  if (!s.pending.empty() && FlushPending(s, FlushWhat::kEverything) != ERROR_SUCCESS) return false;
  if (s.fileWrites != written) return true;
  if (!TakesAFileOfTheirSize(s)) return false;
  if (!s.lastSaveFailed) return true;
  // The disk takes files again: what the failed write lost is written.
  FileLock lock(LockPath(s));
  Refresh(s, DiskLook::kNow);
  return !s.unreadable && Save(s) == ERROR_SUCCESS;
}

bool TakeRegistryWriteTrouble(RegistryWriteTrouble* out) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  if (!s.writeTroubleToTell) return false;
  s.writeTroubleToTell = false;
  s.writeTroubleTold = true;
  if (out) *out = s.writeTrouble;
  return true;
}

void SetRegistryFlushWaitHookForTesting(std::function<void()> hook) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  s.flushWaitHookForTests = std::move(hook);
}

void SimulateRegistryFullDiskForTesting(bool full) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  s.fullDiskForTests = full;
}

bool TakeRegistryDamage(RegistryDamage* out) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s, DiskLook::kSkip);
  if (!s.damageToTell) return false;
  s.damageToTell = false;
  if (out) *out = s.damage;
  return true;
}

unsigned long RegistryFileWritesForTests() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  return s.fileWrites;
}

void ResetRegistryForTests() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  s.loaded = false;
  s.tree.Clear();
  s.handles.clear();
  s.pending.clear();
  s.pendingNames.clear();
  s.pendingPaths.clear();
  s.pendingMustWrite = false;
  s.batchDepth = 0;
  s.batchThreads.clear();
  s.batchEnded.notify_all();
  s.unreadable = false;
  s.damage = RegistryDamage{};
  s.damageToTell = false;
  s.writeTrouble = RegistryWriteTrouble{};
  s.writeTroubleToTell = false;
  s.writeTroubleTold = false;
  s.lastSaveFailed = false;
  s.fullDiskForTests = false;
  s.identity = FileIdentity{};
  s.diskBytes.clear();
  s.diskBytesKnown = false;
  s.diskLookDue = true;
  ++s.keyGeneration;
}

}  // namespace pv
