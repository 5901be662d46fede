#include "engine/runtime/heap.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/runtime/trace.h"
#include "platform/files/working_folder.h"

uint32_t heap_block_count = 0;
uint32_t heap_byte_count = 0;
std::FILE* heap_report_log = nullptr;
int region_cache_release_floor = 0;

namespace {

HeapErrorHandler error_handler = report_memory_problem;

// The sentinel of the circular live-block list.
HeapBlockHeader live_block_list = {&live_block_list, &live_block_list, 0, 0, nullptr, 0};

// Whether a pointer is one of our live blocks is decided here, not by reading
// the memory in front of it, which may not be ours.  The heap's own
// bookkeeping uses the ordinary allocator.
std::unordered_set<const void*>& live_blocks() {
  static std::unordered_set<const void*> blocks;
  return blocks;
}

// The addresses of the last blocks freed, so that a second free of one is
// told apart from a pointer that never was a block.  Bounded: a block freed
// long ago is still refused, only with the other code.  Only a pointer that
// is no live block is looked for here (an address handed out again is live
// and never gets here), so a ring searched on that rare path serves, and
// freeing allocates nothing.
constexpr size_t kFreedMemory = 8192;
struct FreedBlocks {
  std::array<const void*, kFreedMemory> ring{};
  size_t next = 0;

  void add(const void* block) {
    ring[next] = block;
    next = (next + 1) % kFreedMemory;
  }
  bool contains(const void* block) const { return std::find(ring.begin(), ring.end(), block) != ring.end(); }
};
FreedBlocks& freed_blocks() {
  static FreedBlocks freed;
  return freed;
}

HeapFaultInjector& fault_injector() {
  static HeapFaultInjector injector;
  return injector;
}

const RegionCacheHooks* region_cache = nullptr;
bool (*overlay_drop_one)() = nullptr;
void (*text_table_free)() = nullptr;
void (*theory_buffer_free)() = nullptr;

HeapBlockHeader* header_of(const void* block) {
  return reinterpret_cast<HeapBlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                            sizeof(HeapBlockHeader));
}
char* user_of(HeapBlockHeader* header) { return reinterpret_cast<char*>(header) + sizeof(HeapBlockHeader); }

uint16_t read_trailer(const HeapBlockHeader* header) {
  uint16_t word;
  std::memcpy(&word, reinterpret_cast<const char*>(header) + sizeof(HeapBlockHeader) + header->size, sizeof word);
  return word;
}

void* raw_alloc(size_t bytes, uint32_t size) {
  const HeapFaultInjector& injector = fault_injector();
  if (injector && injector(size)) return nullptr;
  return std::malloc(bytes);
}

void report(uint32_t code, const HeapBlockHeader* header, void* block, uint32_t line, const char* file) {
  if (!error_handler) return;
  HeapReport r = {header->line, line, code, 0, header->size, header->file, file, block};
  error_handler(&r);
}

void free_text_and_theory() {
  if (text_table_free) text_table_free();
  if (theory_buffer_free) theory_buffer_free();
}

}  // namespace

const char* heap_check_text(uint32_t code) {
  static const char* const texts[] = {"OK",           "Re-freed",     "Header overwritten", "End overwritten",
                                      "Null pointer", "Not allocated"};
  return code < 6 ? texts[code] : "?";
}

void set_heap_error_handler(HeapErrorHandler handler) { error_handler = handler; }
HeapErrorHandler get_heap_error_handler() { return error_handler; }
void set_heap_fault_injector(HeapFaultInjector injector) { fault_injector() = std::move(injector); }

namespace {

// The memory of a checked block of size user bytes, its header and trailer
// not yet written: one retry behind a heap compaction, and a code-5 report
// when there is none.
void* take_block_memory(uint32_t size, uint32_t line, const char* file) {
  const size_t bytes = sizeof(HeapBlockHeader) + size_t{size} + sizeof(HEAP_TRAILER);
  void* memory = raw_alloc(bytes, size);
  if (!memory) {
    compact_heap();
    memory = raw_alloc(bytes, size);
  }
  if (!memory && error_handler) {
    HeapReport r = {line, line, HEAP_NOT_ALLOCATED, 0, size, file, file, nullptr};
    error_handler(&r);
  }
  return memory;
}

}  // namespace

void* mem_alloc(uint32_t size, uint32_t line, const char* file) {
  auto* header = static_cast<HeapBlockHeader*>(take_block_memory(size, line, file));
  if (!header) return nullptr;
  header->size = size;
  header->line = line;
  header->file = file;
  header->guard = HEAP_GUARD_LIVE;
  const uint16_t trailer = HEAP_TRAILER;
  std::memcpy(user_of(header) + size, &trailer, sizeof trailer);

  header->next = live_block_list.next;
  header->prev = &live_block_list;
  live_block_list.next->prev = header;
  live_block_list.next = header;
  ++heap_block_count;
  heap_byte_count += size;

  char* block = user_of(header);
  live_blocks().insert(block);
  return block;
}

void* mem_calloc(uint32_t size, uint32_t line, const char* file) {
  void* block = mem_alloc(size, line, file);
  if (block) std::memset(block, 0, size);
  return block;
}

uint32_t check_heap_block(const void* block) {
  if (!block) return HEAP_NULL_POINTER;
  if (!live_blocks().count(block)) return freed_blocks().contains(block) ? HEAP_BLOCK_REFREED : HEAP_HEADER_OVERWRITTEN;
  const HeapBlockHeader* header = header_of(block);
  if (header->guard == HEAP_GUARD_FREED) return HEAP_BLOCK_REFREED;
  if (header->guard != HEAP_GUARD_LIVE) return HEAP_HEADER_OVERWRITTEN;
  if (read_trailer(header) != HEAP_TRAILER) return HEAP_END_OVERWRITTEN;
  return HEAP_BLOCK_OK;
}

uint32_t mem_free(void* block, uint32_t line, const char* file) {
  if (!block) return 0;
  uint32_t code = check_heap_block(block);
  if (code != HEAP_BLOCK_OK) {
    if (error_handler) {
      if (live_blocks().count(block)) {
        report(code, header_of(block), block, line, file);
      } else {
        // Not one of ours (any more): nothing of it can be read.
        HeapReport r = {line, line, code, 0, 0, file, file, block};
        error_handler(&r);
      }
    }
    return code;
  }
  HeapBlockHeader* header = header_of(block);
  header->prev->next = header->next;
  header->next->prev = header->prev;
  header->guard = HEAP_GUARD_FREED;
  --heap_block_count;
  heap_byte_count -= header->size;
  live_blocks().erase(block);
  freed_blocks().add(block);
  std::free(header);
  return 0;
}

int check_heap() {
  uint32_t blocks = 0, bytes = 0;
  for (HeapBlockHeader* h = live_block_list.next; h && h != &live_block_list; h = h->next) {
    if (uint32_t code = check_heap_block(user_of(h))) return static_cast<int>(code);
    ++blocks;
    bytes += h->size;
    if (blocks > heap_block_count || bytes > heap_byte_count) return -1;
  }
  return (blocks < heap_block_count || bytes < heap_byte_count) ? -2 : 0;
}

uint32_t report_heap_blocks() {
  for (HeapBlockHeader* h = live_block_list.next; h && h != &live_block_list; h = h->next) {
    uint32_t code = check_heap_block(user_of(h));
    report(code, h, user_of(h), h->line, h->file);
    if (code) return code;
  }
  return 0;
}

void report_memory_problem(const HeapReport* r) {
  if (!r || r->code == HEAP_NOT_ALLOCATED) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s: Line %u: %u bytes %s", r->block_file ? r->block_file : "?", r->block_line,
                r->size, heap_check_text(r->code));
  if (heap_report_log) std::fprintf(heap_report_log, "\n%s", text);
  if (r->code >= HEAP_BLOCK_REFREED && r->code <= HEAP_NULL_POINTER) {
    std::snprintf(text, sizeof text, "Found at %s: Line %u", r->call_file ? r->call_file : "?", r->call_line);
    if (heap_report_log) std::fprintf(heap_report_log, "\n%s", text);
  }
}

void compact_heap() { ::malloc_trim(0); }

void compact_heap_beyond_kept_free() {
  // The free bytes of the heap proper; blocks the allocator maps on their
  // own go back to the system as they are freed.
  if (::mallinfo2().fordblks > HEAP_KEPT_FREE_BYTES) compact_heap();
}

std::string near_memory_report() {
  char text[64];
  std::snprintf(text, sizeof text, "\nNear memory: %lu allocations %lu bytes",
                static_cast<unsigned long>(heap_block_count), static_cast<unsigned long>(heap_byte_count));
  return text;
}

void check_and_report_heap() {
  if (check_heap() != 0) report_heap_blocks();
  if (trace_flag) debug_trace("%s", near_memory_report().c_str());
}

// ---------------------------------------------------------------- the cache cascade

void register_region_cache(const RegionCacheHooks* hooks) { region_cache = hooks; }
void register_overlay_cache(bool (*drop_one_entry)()) { overlay_drop_one = drop_one_entry; }
void register_text_table(void (*free_table)()) { text_table_free = free_table; }
void register_theory_buffer(void (*free_buffer)()) { theory_buffer_free = free_buffer; }

void free_cache_slot(int slot) {
  if (region_cache && region_cache->table_exists()) region_cache->free_slot(slot);
}

int release_cache_memory() {
  const bool regions = region_cache && region_cache->table_exists();
  if (regions) {
    for (int slot = region_cache->slot_count - 1; slot >= region_cache_release_floor; --slot) {
      if (region_cache->slot_holds_data(slot)) {
        free_cache_slot(slot);
        return 0;
      }
    }
  }
  if (overlay_drop_one && overlay_drop_one()) return 0;
  if (regions) {
    region_cache->free_table();
    return 0;
  }
  return 1;
}

namespace {

// The first block of 16383, 8191, ... , 1 or 0 bytes that take(size)
// can have; the last size tried in *out_size when asked.
template <typename Take>
void* largest_block(Take take, uint32_t* out_size) {
  uint32_t size = 16383;
  void* block = nullptr;
  for (;;) {
    block = take(size);
    if (block || size == 0) break;
    size /= 2;
  }
  if (out_size) *out_size = size;
  return block;
}

}  // namespace

void* alloc_largest(uint32_t* out_size, uint32_t line, const char* file) {
  return largest_block([&](uint32_t size) { return mem_calloc(size, line, file); }, out_size);
}

void* must_fmalloc(uint32_t size, uint32_t line, const char* file) {
  // Holding back about 128 KB makes the cascade start early; what the
  // reserve gives back serves the final attempt.  Its bytes are never read,
  // so they are not cleared (128 KB of clearing on every call).  A reserve
  // block is the memory of a checked block, taken and refused as mem_alloc
  // takes and refuses it, but never made a live block: nobody else sees it
  // and it is given back before the return, so the bookkeeping of a live
  // block (its set, the ring of freed blocks) would be work for nothing on
  // every call.
  void* reserve[8];
  for (void*& block : reserve)
    block = largest_block([&](uint32_t bytes) { return take_block_memory(bytes, line, file); }, nullptr);

  void* block = mem_calloc(size, line, file);
  while (!block && release_cache_memory() == 0) block = mem_calloc(size, line, file);
  if (!block) {
    free_text_and_theory();
    block = mem_calloc(size, line, file);
  }
  for (void* r : reserve) std::free(r);
  if (!block) {
    block = mem_calloc(size, line, file);
    if (!block && region_cache_release_floor == 0) log_heap_failure("MUST_FMALLOC failure on %u bytes\n", size);
  }
  if (trace_flag) debug_trace("Done\n");
  return block;
}

void* must_calloc(uint32_t size, uint32_t line, const char* file) {
  void* block = mem_calloc(size, line, file);
  if (!block) {
    compact_heap();
    block = mem_calloc(size, line, file);
  }
  while (!block) {
    compact_heap();
    if (release_cache_memory() == 0) {
      block = mem_calloc(size, line, file);
      continue;
    }
    // Every cache is gone: the last attempts, then the program cannot go on.
    if ((block = mem_calloc(size, line, file))) break;
    free_text_and_theory();
    if ((block = mem_calloc(size, line, file))) break;
    log_heap_failure("MUST_CALLOC failure on %u bytes\n", size);
    if ((block = mem_calloc(size, line, file))) break;
    std::fprintf(stderr, "MUST_CALLOC failure on %u bytes\n", size);
    std::exit(EXIT_FAILURE);
  }
  return block;
}

void log_heap_failure(const char* format, ...) {
  // The working folder, not whatever folder the process happens to be in.
  const std::string path = platform::working_folder() + "/heapdump.txt";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fclose(out);
}
