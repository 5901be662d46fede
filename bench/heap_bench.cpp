// The checked heap sits under every engine allocation: the cost of one
// allocation and free, and of the heap walk that follows every redraw.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/heap.h"

static void BM_AllocFree(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    void* p = MEM_ALLOC(size);
    benchmark::DoNotOptimize(p);
    MEM_FREE(p);
  }
}
BENCHMARK(BM_AllocFree)->Arg(16)->Arg(4096);

static void BM_CheckHeap(benchmark::State& state) {
  std::vector<void*> blocks;
  for (int i = 0; i < state.range(0); ++i) blocks.push_back(MEM_ALLOC(64));
  for (auto _ : state) benchmark::DoNotOptimize(check_heap());
  for (void* p : blocks) MEM_FREE(p);
}
BENCHMARK(BM_CheckHeap)->Arg(1000)->Arg(100000);
