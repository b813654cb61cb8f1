// "Being written" across processes: a writer's lock is seen from another process and from
// another open in the same process, refuses a second writer, and goes with the writer's end,
// a kill included.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "px_base_testing/temp_tree.h"
#include "write_lock.h"

namespace {

namespace fs = std::filesystem;

// A child process that opens a file for writing and takes the lock, then waits for the end of
// its command pipe. Only async-signal-safe calls run in the child.
class LockingChild {
public:
    explicit LockingChild(const std::string& path) {
        int ready[2], hold[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(hold, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(hold[1]);  // the parent's end alone keeps the pipe open
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const char answer = fd >= 0 && px::LockForWriting(fd) == px::WriteLock::kTaken ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char ignored;
            (void)!::read(hold[0], &ignored, 1);  // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release_ = hold[1];
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        locked_ = answer == 'y';
    }
    ~LockingChild() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Locked() const { return locked_; }
    // Ends the child: by its own exit after the release, or by SIGKILL.
    void End(bool kill) {
        if (kill) ::kill(pid_, SIGKILL);
        ::close(release_);
        release_ = -1;
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
        EXPECT_EQ(WIFSIGNALED(status), kill);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

class WriteLockTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (tree_ / name).string(); }
    px::test::TempTree tree_;
};

TEST_F(WriteLockTest, AnotherProcessSeesTheWriterUntilItEndsOrIsKilled) {
    const std::string path = Path("cam(UID1)_2026_12_10_12_00_00.h265");
    for (const bool kill : {false, true}) {
        LockingChild writer(path);
        ASSERT_TRUE(writer.Locked());
        EXPECT_TRUE(px::IsBeingWritten(path)) << "kill " << kill;
        const int folder = ::open(tree_.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(px::IsBeingWritten(folder, "cam(UID1)_2026_12_10_12_00_00.h265"));
        ::close(folder);
        // A second writer is told someone else writes the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(px::LockForWriting(fd), px::WriteLock::kHeldElsewhere);
        ::close(fd);

        writer.End(kill);
        EXPECT_FALSE(px::IsBeingWritten(path)) << "kill " << kill;
    }
}

TEST_F(WriteLockTest, TheLockBelongsToTheOpenFileNotToTheProcess) {
    const std::string path = Path("a.h265");
    const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(px::LockForWriting(writer), px::WriteLock::kTaken);
    EXPECT_EQ(px::LockForWriting(writer), px::WriteLock::kTaken);  // the holder may take it again
    EXPECT_TRUE(px::IsBeingWritten(path));
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(px::LockForWriting(other), px::WriteLock::kHeldElsewhere);
    ::close(other);  // closing another open of the file leaves the writer's lock alone
    EXPECT_TRUE(px::IsBeingWritten(path));
    ::close(writer);
    EXPECT_FALSE(px::IsBeingWritten(path));
}

TEST_F(WriteLockTest, WhatCannotBeOpenedOrIsNoWrittenFileIsNotBeingWritten) {
    tree_.Write("closed.h265", "data");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const char* name : {"closed.h265", "missing.h265", "fifo", ""})
        EXPECT_FALSE(px::IsBeingWritten(Path(name))) << name;
    EXPECT_EQ(px::LockForWriting(-1), px::WriteLock::kUnsupported);
}

}  // namespace
