#pragma once

// LeakSanitizer's default suppressions, defined here: included by one source
// file of each program that shapes text. fontconfig, Pango and GLib keep
// their font caches for the life of the process and free none of it at
// exit; under LeakSanitizer that would read as leaks in every such run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANVEL_LSAN_SUPPRESSIONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TANVEL_LSAN_SUPPRESSIONS 1
#endif
#ifdef TANVEL_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpango\nleak:libglib\nleak:libgobject\nleak:libharfbuzz\n";
}
#endif
