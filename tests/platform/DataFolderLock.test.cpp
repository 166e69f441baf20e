#include "platform/DataFolderLock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "HeadlessWorld.hpp"

using namespace tessaro;
using tessaro::test::TempDir;

// The lock is the system's (flock): another holder is told apart whether it is this process or
// another one, and the lock goes with its holder.
TEST(DataFolderLock, OneHolderPerFolderUntilItGoes) {
    TempDir dir;
    const std::string folder = dir.path() + "/made/on/the/way";
    {
        DataFolderLock first(folder);
        EXPECT_TRUE(first.locked());
        EXPECT_FALSE(first.heldByAnother());
        EXPECT_TRUE(std::filesystem::exists(first.path()));
        DataFolderLock second(folder);
        EXPECT_FALSE(second.locked());
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_TRUE(DataFolderLock(dir.path()).locked()) << "another folder is another lock";

        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) _exit(DataFolderLock(folder).heldByAnother() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process sees the lock";
    }
    DataFolderLock again(folder);
    EXPECT_TRUE(again.locked());
}
