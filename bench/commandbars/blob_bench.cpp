// The stored bars, timed beside their baseline in the same iteration
// (manual time): 20 tool bars of 50 customised buttons each.
//  - SaveControlsBlob20x50: the command bars store their bars (the bar
//    list, the archive, its compression and the hidden file, the profile's
//    path); "x_baseline" = its time / one compress2 of the same archive
//    and one write of the compressed bytes to a file (the goal is at most 5).
//  - LoadControlsBlob20x50: the command bars read the blob back and merge
//    every bar into its live bar; "x_baseline" = its time / one read of the
//    file and one uncompress of its bytes (the goal is at most 5).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "bench/bench_once.h"
#include "bench/bench_pairs.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/archive.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/framework/afxframe.h"
#include "platform/system/profile.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/testpaintmanager.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/registrymanager.h"

namespace {

using Clock = BenchClock;

constexpr int kBars = 20;
constexpr int kButtons = 50;
constexpr const char16_t* kProfile = u"BenchBars";

class Bench {
 public:
  Bench() {
    // A folder of its own for the profile and the blob's file.
    char folder[] = "/tmp/pv-blob-bench-XXXXXX";
    m_folder = mkdtemp(folder) ? folder : "/tmp";
    setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
    TKSetAppProfileNamesProvider([](CString& key, CString& profile) {
      key = u"Bench";
      profile = u"Blob";
    });
    pv::test::ResetWindowManager();
    pv::test::SetScreen(4000, 2000, 40);
    GetMenuSoundPlayer()->EnableSound(FALSE);
    m_pFrame = new CFrameWnd();
    m_pFrame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 2000, 800));
    m_commandBars = std::make_unique<CTKCommandBars>();
    m_commandBars->SetSite(m_pFrame);
    m_commandBars->EnableActions();
    m_commandBars->CreateDockBars();
    const int nButtons = BenchOnce() ? 5 : kButtons;
    for (int nBar = 0; nBar < kBars; ++nBar) {
      CTKToolBar* pBar = m_commandBars->Add(u"Bar", TKBarPosition::Top);
      pBar->SetBarID(100 + nBar);
      CTKControls* pControls = pBar->GetControls();
      for (int i = 0; i < nButtons; ++i)
        pControls->AddByType(TKControlType::Button, 1000 + nBar * 100 + i)->SetCaption(u"&Button");
      pControls->CreateOriginalControls();
      // Customised: every button has a caption of the user's.
      for (int i = 0; i < nButtons; ++i) pControls->GetAt(i)->SetCaption(u"&Renamed button");
    }
    pv::test::PumpUntilIdle();
    m_strFile = pv::Utf16ToUtf8(std::u16string(m_commandBars->GetControlsFileName(kProfile).View()));
  }
  ~Bench() {
    m_commandBars.reset();
    m_pFrame->DestroyWindow();
    TKSetAppProfileNamesProvider(nullptr);
    std::remove(m_strFile.c_str());
    // The folder goes with what the profile wrote into it; settings still
    // waiting are written first and then forgotten, so that the flush at
    // exit does not make it again.
    pv::FlushRegistry();
    pv::ResetRegistryForTests();
    pv::ResetProfilesForTests();
    std::error_code ignored;
    if (m_folder != "/tmp") std::filesystem::remove_all(m_folder, ignored);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  double Save() {
    auto a = Clock::now();
    benchmark::DoNotOptimize(m_commandBars->SaveControlsBlob(kProfile, TRUE));
    return Seconds(a, Clock::now());
  }
  double Load() {
    auto a = Clock::now();
    benchmark::DoNotOptimize(m_commandBars->LoadControlsBlob(kProfile, TRUE));
    return Seconds(a, Clock::now());
  }
  // The archive the save compresses: the same bar list, stored the same way.
  std::vector<uint8_t> Archive() const {
    TK_COMMANDBARS_STATE_PARAMS params;
    params.bOnlyCustomized = TRUE;
    params.pCommandBars = m_commandBars.get();
    CTKCommandBarList bars;
    m_commandBars->GenerateCommandBarList(&bars, &params);
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store, 4096);
      CTKPropExchangeArchive px(ar);
      px.m_pOwner = &params;
      m_commandBars->SaveCommandBarList(&px, &bars);
      ar.Close();
    }
    std::vector<uint8_t> archive(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(archive.data(), static_cast<UINT>(archive.size()));
    return archive;
  }
  // One compress2 of the archive and one write of what it gives.
  double CompressAndWrite(const std::vector<uint8_t>& archive) {
    const std::string path = m_folder + "/baseline";
    auto a = Clock::now();
    uLongf length = compressBound(static_cast<uLong>(archive.size()));
    std::vector<uint8_t> packed(length);
    compress2(packed.data(), &length, archive.data(), static_cast<uLong>(archive.size()), Z_DEFAULT_COMPRESSION);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(packed.data(), 1, length, f);
      std::fclose(f);
    }
    const double seconds = Seconds(a, Clock::now());
    m_nPacked = length;
    return seconds;
  }
  // One read of those bytes and one uncompress.
  double ReadAndUncompress(size_t nArchive) {
    const std::string path = m_folder + "/baseline";
    auto a = Clock::now();
    std::vector<uint8_t> packed(m_nPacked);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      benchmark::DoNotOptimize(std::fread(packed.data(), 1, packed.size(), f));
      std::fclose(f);
    }
    uLongf length = static_cast<uLongf>(nArchive);
    std::vector<uint8_t> archive(length);
    uncompress(archive.data(), &length, packed.data(), static_cast<uLong>(packed.size()));
    return Seconds(a, Clock::now());
  }

 private:
  cbtest::TestLookScope m_look;
  std::string m_folder;
  std::string m_strFile;
  CFrameWnd* m_pFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_commandBars;
  uLongf m_nPacked = 0;
};

void SaveControlsBlob20x50(benchmark::State& state) {
  Bench bench;
  bench.Save();
  const std::vector<uint8_t> archive = bench.Archive();
  std::vector<double> ratios;
  for (auto _ : state) {
    const double save = bench.Save();
    const double baseline = bench.CompressAndWrite(archive);
    ratios.push_back(baseline > 0 ? save / baseline : 0);
    state.SetIterationTime(save);
  }
  state.counters["x_baseline"] = Median(ratios);
  state.counters["bytes"] = static_cast<double>(archive.size());
}
BENCHMARK(SaveControlsBlob20x50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

void LoadControlsBlob20x50(benchmark::State& state) {
  Bench bench;
  bench.Save();
  const std::vector<uint8_t> archive = bench.Archive();
  bench.CompressAndWrite(archive);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double load = bench.Load();
    const double baseline = bench.ReadAndUncompress(archive.size());
    ratios.push_back(baseline > 0 ? load / baseline : 0);
    state.SetIterationTime(load);
  }
  state.counters["x_baseline"] = Median(ratios);
}
BENCHMARK(LoadControlsBlob20x50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

}  // namespace
