// A docking layout of 50 panes (ten tabbed containers of five panes beside
// the client) stored into the registry and loaded back through the
// layout's property exchange, against the same keys and values written and
// read through the registry layer directly (one batch per store, as the
// exchange uses). Each round runs both ways, alternating which goes first;
// counter "exchange_over_registry" is the median of the rounds' ratios of
// the exchange's time over the direct one. The goal is at most 2.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"
#include "platform/system/registry.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

constexpr int kContainers = 10;
constexpr int kPanesPerContainer = 5;
constexpr const char16_t* kRoot = u"Software\\Bench\\DockingPaneLayouts";

struct Home {
  Home() {
    char tmpl[] = "/tmp/tk-docking-bench-XXXXXX";
    path = ::mkdtemp(tmpl);
    ::setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    pv::ResetRegistryForTests();
  }
  ~Home() {
    pv::ResetRegistryForTests();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// The 50 panes, built straight into a detached layout.
void BuildLayout(CTKDockingPaneManager& manager, CTKDockingPaneLayout& layout) {
  int id = 100;
  for (int c = 0; c < kContainers; ++c) {
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(
        manager.CreatePaneObject(TKDockingPaneType::TabbedContainer, &layout));
    layout.GetTopContainer()->InsertPane(pTabbed, nullptr, FALSE);
    for (int p = 0; p < kPanesPerContainer; ++p) {
      auto* pPane = static_cast<CTKDockingPane*>(manager.CreatePaneObject(TKDockingPaneType::Pane, &layout));
      pPane->SetID(id++);
      CString title;
      title.Format(u"Pane %d", id);
      pPane->SetTitle(title);
      pPane->SetWindowRect(0, 0, 200 + p, 120 + c);
      pTabbed->AddPane(pPane, FALSE);
      TK_DOCKINGPANE_INFO info;
      info.pPane = pPane;
      info.pDockingHolder = info.pLastHolder = pTabbed;
      layout.GetPaneList().push_back(info);
    }
  }
}

// One value as the registry keeps it.
struct Value {
  std::u16string key;
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

// Everything below the root, as stored: the baseline writes and reads these.
void Collect(HKEY key, const std::u16string& path, std::vector<Value>& values, std::vector<std::u16string>& keys) {
  keys.push_back(path);
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD nameChars = 256, type = 0, bytes = 0;
    if (RegEnumValueW(key, i, name, &nameChars, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
    Value value{path, std::u16string(name, nameChars), type, std::vector<BYTE>(bytes)};
    nameChars = 256;
    RegEnumValueW(key, i, name, &nameChars, nullptr, &type, value.data.data(), &bytes);
    values.push_back(value);
  }
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD nameChars = 256;
    if (RegEnumKeyExW(key, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child = nullptr;
    const std::u16string childPath = path + u"\\" + std::u16string(name, nameChars);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, childPath.c_str(), 0, KEY_READ, &child) == ERROR_SUCCESS) {
      Collect(child, childPath, values, keys);
      RegCloseKey(child);
    }
  }
}

void StoreExchange(CTKDockingPaneLayout& layout, HKEY parent) {
  CTKPropExchangeSection px(new CTKPropExchangeRegistry(FALSE, parent, u"NormalLayout"));
  layout.DoPropExchange(px);
}

BOOL LoadExchange(CTKDockingPaneManager& manager, HKEY parent) {
  CTKDockingPaneLayout loaded(&manager);
  CTKPropExchangeSection px(new CTKPropExchangeRegistry(TRUE, parent, u"NormalLayout"));
  return loaded.DoPropExchange(px);
}

void StoreDirect(const std::vector<std::u16string>& keys, const std::vector<Value>& values) {
  pv::RegistryWriteBatch batch;
  RegDeleteTreeW(HKEY_CURRENT_USER, keys.front().c_str());
  std::map<std::u16string, HKEY> open;
  for (const std::u16string& path : keys) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    open[path] = key;
  }
  for (const Value& v : values)
    RegSetValueExW(open[v.key], v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
  for (auto& [path, key] : open) RegCloseKey(key);
}

size_t LoadDirect(const std::vector<std::u16string>& keys, const std::vector<Value>& values) {
  std::map<std::u16string, HKEY> open;
  for (const std::u16string& path : keys) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    open[path] = key;
  }
  size_t bytes = 0;
  BYTE buffer[1024];
  for (const Value& v : values) {
    DWORD type = 0, size = sizeof(buffer);
    if (RegQueryValueExW(open[v.key], v.name.c_str(), nullptr, &type, buffer, &size) == ERROR_SUCCESS) bytes += size;
  }
  for (auto& [path, key] : open) RegCloseKey(key);
  return bytes;
}

// The layout and its stored form, made once per benchmark in a home of its
// own; the direct way replays the values the exchange wrote.
struct Fixture {
  Fixture() : layout(&manager) {
    BuildLayout(manager, layout);
    RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent, nullptr);
    StoreExchange(layout, parent);
    HKEY stored = nullptr;
    const std::u16string root = std::u16string(kRoot) + u"\\NormalLayout";
    RegOpenKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &stored);
    Collect(stored, root, values, keys);
    RegCloseKey(stored);
  }
  ~Fixture() { RegCloseKey(parent); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  Home home;
  CTKDockingPaneManager manager;
  CTKDockingPaneLayout layout;
  HKEY parent = nullptr;
  std::vector<Value> values;
  std::vector<std::u16string> keys;
};

void Store(benchmark::State& state) {
  Fixture f;
  RunPairs(
      state, "exchange_over_registry", [&f] { StoreExchange(f.layout, f.parent); },
      [&f] { StoreDirect(f.keys, f.values); });
  state.counters["values"] = static_cast<double>(f.values.size());
  // Both ways left the same store behind: it still loads.
  if (!LoadExchange(f.manager, f.parent)) state.SkipWithError("the stored layout does not load");
}

void Load(benchmark::State& state) {
  Fixture f;
  if (!LoadExchange(f.manager, f.parent)) {
    state.SkipWithError("the stored layout does not load");
    return;
  }
  RunPairs(
      state, "exchange_over_registry", [&f] { benchmark::DoNotOptimize(LoadExchange(f.manager, f.parent)); },
      [&f] { benchmark::DoNotOptimize(LoadDirect(f.keys, f.values)); });
  state.counters["values"] = static_cast<double>(f.values.size());
}

}  // namespace

BENCHMARK(Store)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(51));
BENCHMARK(Load)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(51));
