#include "core/system_info.h"

#include <algorithm>
#include <cinttypes>

#include "core/banner.h"
#include "core/program.h"

namespace tw {

void SystemInfo::show_banner() { p_.con.con_puts(kBanner); }

// The first figure is the batch heap (the program's own fixed pool, which
// also keeps the lowest free size seen); the second the free memory of the
// system, the larger pool.
void SystemInfo::show_system_info() {
  BatchRunner& batch = p_.batch;
  const size_t n = batch.heap.free();
  batch.lowest_free_memory = std::min(batch.lowest_free_memory, n);
  const uint64_t f = p_.m.host().free_memory();
  p_.con.con_printf("coreleft = %ubyte(%umin), farcoreleft = %" PRIu64 "byte.\n", static_cast<unsigned>(n),
                    static_cast<unsigned>(batch.lowest_free_memory), f);
  p_.con.con_puts(kFeatureLine);
}

}  // namespace tw
