#include "platform/os/CrashPoint.h"

#include <atomic>

namespace os {
namespace {
std::atomic<CrashHook> g_hook{nullptr};
}

void setCrashHook(CrashHook hook) { g_hook = hook; }

void crashPoint(const char* step) {
  if (const CrashHook hook = g_hook.load()) hook(step);
}

}  // namespace os
