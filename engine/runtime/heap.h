// The checked heap.  Every engine block carries the module and line of the
// call that allocated it, a guard word in front and a trailer word behind,
// and sits in one list of live blocks with a block and a byte counter, so
// that damaged, doubly freed and leaked blocks can be found and reported.
//
// On top of it, MUST_FMALLOC and MUST_CALLOC turn a failed allocation into a
// cascade that drops cached data (catalogue regions, overlays, the language
// text table, the planetary-theory buffer) before giving up, and a chained
// arena serves short-lived bulk allocations that are freed all at once.
//
// Checking is on for the whole life of the process: a block allocated before
// the first chart and freed after it is handled like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// ---------------------------------------------------------------- records

constexpr uint16_t HEAP_GUARD_LIVE = 0xF314;
constexpr uint16_t HEAP_GUARD_FREED = 0x4CAD;
constexpr uint16_t HEAP_TRAILER = 0x2718;

struct HeapBlockHeader {
  HeapBlockHeader* next;
  HeapBlockHeader* prev;
  uint32_t size;     // user bytes requested
  uint32_t line;     // source line of the allocating call
  const char* file;  // source module of the allocating call
  uint16_t guard;    // HEAP_GUARD_LIVE, or HEAP_GUARD_FREED once freed
};

enum HeapCheckCodes : uint32_t {
  HEAP_BLOCK_OK = 0,
  HEAP_BLOCK_REFREED = 1,
  HEAP_HEADER_OVERWRITTEN = 2,
  HEAP_END_OVERWRITTEN = 3,
  HEAP_NULL_POINTER = 4,
  HEAP_NOT_ALLOCATED = 5,
};

// The state text of a check code ("OK", "Re-freed", ...).
const char* heap_check_text(uint32_t code);

struct HeapReport {
  uint32_t block_line;     // line recorded in the block (failed allocation: the calling line)
  uint32_t call_line;      // line of the call that found the problem
  uint32_t code;           // HeapCheckCodes
  uint32_t reserved;       // always 0
  uint32_t size;           // user size of the block (failed allocation: requested size)
  const char* block_file;  // module recorded in the block
  const char* call_file;   // module of the call that found the problem
  void* block;             // the user pointer; null for a failed allocation
};

using HeapErrorHandler = void (*)(const HeapReport*);

// ---------------------------------------------------------------- globals

extern uint32_t heap_block_count;   // live blocks
extern uint32_t heap_byte_count;    // sum of their user sizes
extern std::FILE* heap_report_log;  // where report_memory_problem writes; closed unless someone opens it

// While the GSC star layer allocates the buffers of one region it raises
// this to 1, so the cascade never drops slot 0 then.
extern int region_cache_release_floor;

// ---------------------------------------------------------------- the checked heap

// The callback that hears about damaged blocks and failed allocations.  It
// starts as report_memory_problem; null silences reports (checking stays on).
void set_heap_error_handler(HeapErrorHandler handler);
HeapErrorHandler get_heap_error_handler();

void* mem_alloc(uint32_t size, uint32_t line, const char* file);
void* mem_calloc(uint32_t size, uint32_t line, const char* file);
// 0, or the check code of a damaged, foreign or already freed block, which
// is then reported and left alone.
uint32_t mem_free(void* block, uint32_t line, const char* file);

// HeapCheckCodes 0..4 for one user pointer.  A pointer that is not a live
// block gives 1 when it was freed earlier and 2 otherwise; its memory is
// never read.
uint32_t check_heap_block(const void* block);
// 0; 1..3 for the first damaged block; -1 when the walk finds more blocks or
// bytes than the counters; -2 when it finds fewer.
int check_heap();
// Passes a report for every live block to the callback; stops at the first
// damaged block and returns its code; 0 when all are intact.
uint32_t report_heap_blocks();
// The engine's callback: formats "%s: Line %u: %u bytes %s" (and for codes
// 1 to 4 "Found at %s: Line %u") into heap_report_log when it is open.
void report_memory_problem(const HeapReport* report);
// Gives free heap memory back to the system.
void compact_heap();
// The end of a redraw: gives free heap memory back to the system only when
// more than HEAP_KEPT_FREE_BYTES of it lie free.  What the layers free each
// redraw (some hundred kilobytes) stays with the process for the next one,
// which would otherwise take it back as fresh pages, one fault a page.
constexpr size_t HEAP_KEPT_FREE_BYTES = size_t{4} << 20;
void compact_heap_beyond_kept_free();
// "\nNear memory: %lu allocations %lu bytes" with the live block and byte
// counts.
std::string near_memory_report();
// Checks the heap, reports the live blocks when it is damaged, and traces
// the near-memory report while the trace flag is set.
void check_and_report_heap();

#define MEM_ALLOC(size) mem_alloc((size), __LINE__, __FILE_NAME__)
#define MEM_CALLOC(size) mem_calloc((size), __LINE__, __FILE_NAME__)
#define MEM_FREE(block) mem_free((block), __LINE__, __FILE_NAME__)

// ---------------------------------------------------------------- the cache cascade

// The caches that the must-allocate calls may drop.  Each owner registers
// itself when it first builds its cache and reloads what was dropped on its
// next use.  Until an owner registers, its step of the cascade has nothing
// to drop.
struct RegionCacheHooks {
  int slot_count;                     // 50
  bool (*table_exists)();             // the slot table is allocated
  bool (*slot_holds_data)(int slot);  // any of the slot's data buffers is held
  void (*free_slot)(int slot);        // empty one slot
  void (*free_table)();               // free the slot table itself
};
void register_region_cache(const RegionCacheHooks* hooks);
void register_overlay_cache(bool (*drop_one_entry)());
void register_text_table(void (*free_table)());
void register_theory_buffer(void (*free_buffer)());

// 0 when one cache step freed something, 1 when nothing is left to free.
int release_cache_memory();
// Empties one slot of the region cache; nothing when it does not exist.
void free_cache_slot(int slot);

// Zeroed block of 16383, 8191, ... , 1 or 0 bytes: the largest that can be
// had.  The size tried last goes to *out_size when given.
void* alloc_largest(uint32_t* out_size, uint32_t line, const char* file);

// Zeroed block, or null after the whole cascade.
void* must_fmalloc(uint32_t size, uint32_t line, const char* file);
// Zeroed block; never null.  When even the whole cascade cannot make room,
// the failure goes to "heapdump.txt" and the program ends.
void* must_calloc(uint32_t size, uint32_t line, const char* file);

#define MUST_FMALLOC(size) must_fmalloc((size), __LINE__, __FILE_NAME__)
#define MUST_CALLOC(size) must_calloc((size), __LINE__, __FILE_NAME__)

// Creates "heapdump.txt" in the working folder anew with the message, so it
// holds only the latest failure.
void log_heap_failure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------- test hooks

// Decides, before each underlying allocation, whether it is refused (true).
// Linux does not refuse allocations, so tests reach the failure paths here.
using HeapFaultInjector = std::function<bool(uint32_t size)>;
void set_heap_fault_injector(HeapFaultInjector injector);
