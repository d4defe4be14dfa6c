// Markup throughput on a generated 1 MB document (nested panels, text runs
// with inlines and references, styles and resources). Each benchmark reports
// bytes per second of the same document, so the rows read as ratios:
//   BM_ByteScan          a plain scan counting '<' (the floor)
//   BM_PugixmlParse      pugixml parsing the UTF-8 bytes (the baseline)
//   BM_MarkupParse       our parser pulling every token of the UTF-16 text
//   BM_MarkupParseBuild  parse and build the element tree through a context
// and the fair pairs, both sides in one iteration on the same document:
//   BM_ParseBuildVsPugixml  our parse and build of the element tree beside
//                           pugixml building its document tree from the
//                           UTF-8 bytes; "x_pugixml" is the median of our
//                           time / pugixml's (the goal: at most 5)
//   BM_TokensVsPugixml      our tokenizer pulling every token of the UTF-16
//                           text and reading its name and value, beside the
//                           same pugixml tree build; "x_pugixml" as above
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_once.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupparser.h"
#ifdef PRAVENOR_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

// Keep freed memory in the process: on machines where giving pages back to
// the system and faulting them in again is slow, that cost would swamp the
// parsers being compared.
const bool kMallocTuned = [] {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  return true;
}();

const std::string& Document() {
  static const std::string doc = [] {
    std::string s = "<Page><Page.Resources>";
    for (int i = 0; i < 20; i++)
      s += "<Style x:Key='s" + std::to_string(i) + "' TargetType='TextBlock'><Setter Property='FontSize' Value='" +
           std::to_string(8 + i) + "pt'/><Setter Property='Foreground' Value='#FF" +
           std::to_string(100000 + i * 1111).substr(0, 6) + "'/></Style>";
    s += "<SolidColorBrush x:Key='accent' Color='CornflowerBlue'/></Page.Resources><StackPanel>";
    for (int i = 0; s.size() < 1024 * 1024; i++) {
      s += "<Border Margin='1,2,3,4' BorderThickness='1' Background='{StaticResource accent}'>"
           "<StackPanel Orientation='Horizontal'>"
           "<TextBlock Style='{StaticResource s" +
           std::to_string(i % 20) + "}' TextWrapping='Wrap'>Item " + std::to_string(i) +
           " has <Bold>bold</Bold> and <Italic>italic &amp; escaped &lt;text&gt;</Italic> runs "
           "<Hyperlink>link</Hyperlink></TextBlock>"
           "<Button Content='OK' Width='40'/>"
           "<!-- row " +
           std::to_string(i) + " --></StackPanel></Border>\n";
    }
    s += "</StackPanel></Page>";
    return s;
  }();
  return doc;
}

const std::u16string& Wide() {
  static const std::u16string wide(Document().begin(), Document().end());  // the document is ASCII
  return wide;
}

void BM_ByteScan(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    size_t n = 0;
    for (char c : doc) n += c == '<';
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_ByteScan);

#ifdef PRAVENOR_HAVE_PUGIXML
void BM_PugixmlParse(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    pugi::xml_document d;
    pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
    benchmark::DoNotOptimize(r.status);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_PugixmlParse);
#endif

void BM_MarkupParse(benchmark::State& state) {
  const std::u16string& text = Wide();
  for (auto _ : state) {
    CTKMarkupParser parser;
    parser.SetBuffer(text.data(), text.data() + text.size());
    int tokens = 0;
    while (parser.NextToken() > 0) tokens++;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Document().size());
}
BENCHMARK(BM_MarkupParse);

void BM_MarkupParseBuild(benchmark::State& state) {
  const std::u16string& text = Wide();
  CTKMarkupContext* ctx = MarkupCreateContext(nullptr);
  for (auto _ : state) {
    CTKMarkupInputElement* root = ctx->Parse(text.c_str());
    if (!root) state.SkipWithError("the document did not build");
    MarkupReleaseElement(root);
  }
  MarkupReleaseContext(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Document().size());
}
BENCHMARK(BM_MarkupParseBuild)->Unit(benchmark::kMillisecond);

#ifdef PRAVENOR_HAVE_PUGIXML
double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Each side's best of three runs in a row: the first run after the other
// side's finds the caches and the allocator's free lists cold, which
// pugixml's short run feels most.
template <class Run>
double BestOfThree(Run run) {
  double fastest = 1e9;
  for (int k = 0; k < 3; ++k) {
    double t0 = CpuNow();
    run();
    fastest = std::min(fastest, CpuNow() - t0);
  }
  return fastest;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs ours against pugixml's tree build on the same document and reports
// the median ratio and both medians.
template <class Ours>
void RunPairAgainstPugixml(benchmark::State& state, Ours ours) {
  const std::string& doc = Document();
  std::vector<double> ratios, oursTimes, theirs;
  for (auto _ : state) {
    double theirTime = BestOfThree([&] {
      pugi::xml_document d;
      pugi::xml_parse_result r = d.load_buffer(doc.data(), doc.size());
      benchmark::DoNotOptimize(r.status);
    });
    double ourTime = BestOfThree(ours);
    ratios.push_back(ourTime / theirTime);
    theirs.push_back(theirTime);
    oursTimes.push_back(ourTime);
    state.SetIterationTime(ourTime);
  }
  state.counters["x_pugixml"] = Median(ratios);
  state.counters["pugixml_ms"] = Median(theirs) * 1e3;
  state.counters["ours_ms"] = Median(oursTimes) * 1e3;
}

void BM_ParseBuildVsPugixml(benchmark::State& state) {
  const std::u16string& text = Wide();
  CTKMarkupContext* ctx = MarkupCreateContext(nullptr);
  RunPairAgainstPugixml(state, [&] {
    CTKMarkupInputElement* root = ctx->Parse(text.c_str());
    if (!root) state.SkipWithError("the document did not build");
    MarkupReleaseElement(root);
  });
  MarkupReleaseContext(ctx);
}
BENCHMARK(BM_ParseBuildVsPugixml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));

// The tokens alone: what a builder reads of each token (its kind, name and
// value, as views) without building anything.
void BM_TokensVsPugixml(benchmark::State& state) {
  const std::u16string& text = Wide();
  RunPairAgainstPugixml(state, [&] {
    CTKMarkupParser parser;
    parser.SetBuffer(text.data(), text.data() + text.size());
    size_t characters = 0;
    for (int token; (token = parser.NextToken()) > 0;) {
      if (token == CTKMarkupParser::tokenStartTag || token == CTKMarkupParser::tokenEndTag)
        characters += parser.GetTagNameView().size();
      else if (token == CTKMarkupParser::tokenAttribute)
        characters += parser.GetAttributeNameView().size() + parser.GetValueView().size();
      else characters += parser.GetValueView().size();
    }
    if (characters == 0) state.SkipWithError("no tokens");
    benchmark::DoNotOptimize(characters);
  });
}
BENCHMARK(BM_TokensVsPugixml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(9));
#endif

}  // namespace
