/*
 * Supplies the real clock and memory figures behind the clock and memory ports. Time comes from
 * the steady clock and the C local-time call. Memory figures come from /proc/meminfo and
 * /proc/self/status, parsed by one shared helper that turns each "Key: number kB" line into a byte
 * count.
 */
#include "platform/vcl/system_ports.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vcl {
namespace {

// "Key:   1234 kB" lines of a /proc file, in bytes.
std::map<std::string, std::uint64_t> ReadKilobyteTable(const char* path) {
  // Maps the untrimmed text before the first colon to the value in bytes; a file that cannot be
  // read yields an empty table, so callers see every key as missing.
  std::map<std::string, std::uint64_t> table;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream rest(line.substr(colon + 1));
    std::uint64_t kilobytes = 0;
    // The stream skips the padding and stops at the unit, so "MemTotal:  16384 kB" stores 16384 *
    // 1024 = 16777216; a line with no number after the colon is dropped.
    if (rest >> kilobytes) table[line.substr(0, colon)] = kilobytes * 1024;
  }
  return table;
}

}  // namespace

double SystemClockPort::MonotonicSeconds() {
  // The steady clock's epoch is unspecified, so only the difference between two readings means
  // anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::tm SystemClockPort::LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's zeroed struct instead of a shared static one.
  localtime_r(&now, &local);
  return local;
}

std::optional<MemoryStatus> SystemMemoryPort::SystemMemory() {
  const auto table = ReadKilobyteTable("/proc/meminfo");
  const auto available = table.find("MemAvailable");
  const auto total = table.find("MemTotal");
  // Both physical figures are required; the swap figures are optional and keep MemoryStatus's
  // defaults when absent.
  if (available == table.end() || total == table.end()) return std::nullopt;
  MemoryStatus status;
  status.availablePhysical = available->second;
  status.totalPhysical = total->second;
  if (const auto it = table.find("SwapFree"); it != table.end()) {
    status.availablePageFile = it->second;
  }
  if (const auto it = table.find("SwapTotal"); it != table.end()) {
    status.totalPageFile = it->second;
  }
  return status;
}

std::uint64_t SystemMemoryPort::ProcessMemoryInUse() {
  const auto table = ReadKilobyteTable("/proc/self/status");
  std::uint64_t used = 0;
  // Resident plus swapped-out memory; a missing entry counts as 0, so an unreadable file gives 0.
  if (const auto it = table.find("VmRSS"); it != table.end()) used += it->second;
  if (const auto it = table.find("VmSwap"); it != table.end()) used += it->second;
  return used;
}

}  // namespace vcl
