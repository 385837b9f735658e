/*
 * Prints failure reports to standard output and flushes each one. The fatal entry points then end
 * in FatalExit, while the warning returns to its caller. Both message forms collect their variable
 * arguments and share PrintMesg.
 */
#include "engine/VXReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void (*gVXReportFatalExit)(int status) = std::exit;

[[noreturn]] static void FatalExit()
{
  // A replaced hook may return, so the second exit keeps the noreturn promise.
  gVXReportFatalExit(1);
  std::exit(1);
}

static void PrintHead(const char* kind, const char* cond, int line, const char* func, const char* file)
{
  std::printf("%s: %s\nLine: %d\nFunc: %s\nFile: %s\n", kind, cond, line, func, file);
}

// The four lines, then the message and a line break.
static void PrintMesg(const char* kind, const char* cond, int line, const char* func, const char* file,
                      const char* fmt, va_list args)
{
  PrintHead(kind, cond, line, func, file);
  std::vprintf(fmt, args);
  std::printf("\n");
  std::fflush(stdout);
}

void VXReportFatal(const char* kind, const char* cond, int line, const char* func, const char* file)
{
  PrintHead(kind, cond, line, func, file);
  // Flushed before the hook runs, since a replacement need not flush the way std::exit does.
  std::fflush(stdout);
  FatalExit();
}

void VXReportFatalMesg(const char* cond, int line, const char* func, const char* file, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  PrintMesg("VX_ASSERT_MESG", cond, line, func, file, fmt, args);
  va_end(args);
  FatalExit();
}

void VXReportWarningMesg(const char* cond, int line, const char* func, const char* file, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  PrintMesg("VX_WARNING_MESG", cond, line, func, file, fmt, args);
  va_end(args);
}

void VXReportFatalError(const char* text)
{
  // The text is passed as an argument, not as the format, so percent signs in it print unchanged.
  std::printf("VX_FATAL_ERROR: %s", text);
  std::fflush(stdout);
  FatalExit();
}
