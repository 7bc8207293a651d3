/*
 * Keeps one MIP entry for the whole program; the flag is stored with release after the entry is
 * written, so a reader that sees it set also sees the entry.
 */
#include "solvers/linh/facade/HgMipEntry.h"

#include <atomic>

namespace linh {

namespace {
HgMipEntry g_entry;
std::atomic<bool> g_installed{false};
}  // namespace

void setMipEntry(const HgMipEntry& entry) {
    g_entry = entry;
    g_installed.store(entry.solve != nullptr, std::memory_order_release);
}

const HgMipEntry* mipEntry() { return g_installed.load(std::memory_order_acquire) ? &g_entry : nullptr; }

}  // namespace linh
