// The escapers of the outputs over texts as reports hold them: names and texts that are plain
// (copied whole), and texts with an escape every few bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/printable.h"
#include "check/report/append_format.h"

namespace kestrune::bench {
namespace {

// 4096 texts of 8 to 40 bytes; one byte in `escape_every` (0: none) a control or a quote.
std::vector<std::string> Texts(int escape_every) {
  std::vector<std::string> texts;
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int i = 0; i < 4096; ++i) {
    std::string text(8 + next() % 33, ' ');
    for (char& c : text) {
      c = static_cast<char>('a' + next() % 26);
      if (escape_every > 0 && next() % static_cast<unsigned>(escape_every) == 0) {
        c = next() % 2 == 0 ? '"' : '\x01';
      }
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

template <typename Append>
void Run(benchmark::State& state, Append append) {
  const std::vector<std::string> texts = Texts(static_cast<int>(state.range(0)));
  std::int64_t bytes = 0;
  for (const std::string& text : texts) bytes += static_cast<std::int64_t>(text.size());
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const std::string& text : texts) append(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_JsonString(benchmark::State& state) { Run(state, check::AppendJsonString); }
void BM_QuotedText(benchmark::State& state) { Run(state, check::AppendQuotedText); }
void BM_Message(benchmark::State& state) { Run(state, check::AppendPrintable); }
void BM_PrintableName(benchmark::State& state) {
  Run(state, [](std::string& out, const std::string& name) { out += PrintableName(name); });
}

// 0: plain texts; 8: an escape every 8 bytes or so.
BENCHMARK(BM_JsonString)->Arg(0)->Arg(8);
BENCHMARK(BM_QuotedText)->Arg(0)->Arg(8);
BENCHMARK(BM_Message)->Arg(0)->Arg(8);
BENCHMARK(BM_PrintableName)->Arg(0)->Arg(8);

}  // namespace
}  // namespace kestrune::bench

BENCHMARK_MAIN();
