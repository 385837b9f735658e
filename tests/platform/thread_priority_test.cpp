// A library thread that lowers itself to the lowest priority (the GL driver's shader-cache
// writer does) would hold the game's exit for seconds on a busy machine: no thread of the game
// is made nicer than normal, while raising one and asking about others still work.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

int NiceOf(pid_t tid)
{
  errno = 0;
  return getpriority(PRIO_PROCESS, (id_t)tid);
}

TEST(ThreadPriority, AThreadThatAsksForTheLowestPriorityStaysAtNormal)
{
  int before = 0, asked = -1, after = 0;
  std::thread worker([&] {
    const pid_t self = (pid_t)syscall(SYS_gettid);
    before = NiceOf(self);
    asked = setpriority(PRIO_PROCESS, (id_t)self, 19);
    after = NiceOf(self);
  });
  worker.join();
  EXPECT_EQ(asked, 0);  // the caller is told it worked, as the driver expects
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 0);
}

TEST(ThreadPriority, OtherRequestsArePassedOn)
{
  // The nice value of a child process: another process's priority is not the game's to keep.
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(setpriority(PRIO_PROCESS, (id_t)child, 7), 0);
  EXPECT_EQ(NiceOf(child), 7);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // An invalid request still fails as the system says.
  errno = 0;
  EXPECT_EQ(setpriority(PRIO_PROCESS, (id_t)-5, 0), -1);
  EXPECT_NE(errno, 0);
}

}  // namespace
