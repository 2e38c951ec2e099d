#ifndef KORDANE_TESTS_COMMON_OUTSIDEPROCESS_H
#define KORDANE_TESTS_COMMON_OUTSIDEPROCESS_H

// The longest a test waits for another process to do its part: Chromium, the
// JVM, a second instance of the program. Every such wait ends as soon as its
// condition holds, so this only decides how late a hung peer is reported; it
// has to outlast a busy, sanitized two-core machine.
constexpr int kOutsideProcessWaitMs = 120000;

#endif
