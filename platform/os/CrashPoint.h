#pragma once
// Marks the steps of a write that must survive the process ending at any
// moment: code calls crashPoint() just before each change of a file (a
// commit, a copy, a rename, a removal). Without a hook it does nothing; a
// test installs one that ends the process at the n-th step, then checks what
// the next start finds.

namespace os {

using CrashHook = void (*)(const char* step);

void setCrashHook(CrashHook hook);
void crashPoint(const char* step);

}  // namespace os
