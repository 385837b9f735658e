// The engine's failure reports: four fixed four-line texts on standard output, fatal ones
// ending the process with status 1. Each source file may define VX_REPORT_FILE (the file
// name printed in the report) before including this header.
#pragma once

#ifndef VX_REPORT_FILE
#define VX_REPORT_FILE __FILE__
#endif

// How a fatal report ends the process: std::exit by default. A tool that runs the readers
// over many inputs in one process (the fuzzers) puts its own here; if it returns, the
// process still exits with status 1.
extern void (*gVXReportFatalExit)(int status);

[[noreturn]] void VXReportFatal(const char* kind, const char* cond, int line, const char* func,
                                const char* file);
[[noreturn]] void VXReportFatalMesg(const char* cond, int line, const char* func, const char* file,
                                    const char* fmt, ...) __attribute__((format(printf, 5, 6)));
void VXReportWarningMesg(const char* cond, int line, const char* func, const char* file, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// "VX_FATAL_ERROR: %s" without a line feed, then exit status 1.
[[noreturn]] void VXReportFatalError(const char* text);

#define VX_ASSERT(cond)                                                                 \
  do {                                                                                  \
    if (!(cond)) VXReportFatal("VX_ASSERT", #cond, __LINE__, __func__, VX_REPORT_FILE); \
  } while (0)
#define VX_ASSERT_PARM(cond)                                                                 \
  do {                                                                                       \
    if (!(cond)) VXReportFatal("VX_ASSERT_PARM", #cond, __LINE__, __func__, VX_REPORT_FILE); \
  } while (0)
#define VX_ASSERT_MESG(cond, ...)                                                           \
  do {                                                                                      \
    if (!(cond)) VXReportFatalMesg(#cond, __LINE__, __func__, VX_REPORT_FILE, __VA_ARGS__); \
  } while (0)
#define VX_WARNING_MESG(cond, ...)                                                            \
  do {                                                                                        \
    if (!(cond)) VXReportWarningMesg(#cond, __LINE__, __func__, VX_REPORT_FILE, __VA_ARGS__); \
  } while (0)
