// The output writer over the platform's file calls: natively, and with the
// Windows definitions under Wine. What quorix-run's outputs make of it is
// tested with the tool (tests/tools/quorix-run/OutputsTest.cpp).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "FileSystem.h"
#include "OutputFile.h"
#include "TempFolder.h"

namespace {

const std::vector<uint8_t> EARLIER = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

void Write(COutputFile& output, const std::string& text)
{
    ASSERT_NE(output.Stream(), nullptr);
    ASSERT_EQ(fwrite(text.data(), 1, text.size(), output.Stream()), text.size());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Marks the file read-only the platform's way, and clears the mark again at
// the end of the test, so that its folder can go.
class ReadOnlyMark {
public:
    explicit ReadOnlyMark(const std::string& path) : m_Path(path)
    {
#ifdef _WIN32
        EXPECT_TRUE(SetFileAttributesA(m_Path.c_str(), FILE_ATTRIBUTE_READONLY));
#else
        EXPECT_EQ(chmod(m_Path.c_str(), 0444), 0);
#endif
    }
    ~ReadOnlyMark()
    {
#ifdef _WIN32
        SetFileAttributesA(m_Path.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
        chmod(m_Path.c_str(), 0644);
#endif
    }
    ReadOnlyMark(const ReadOnlyMark&) = delete;
    ReadOnlyMark& operator=(const ReadOnlyMark&) = delete;

private:
    std::string m_Path;
};

// A folder with the target, "out.bin", of the earlier bytes in it.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(m_Target, EARLIER); }

    void ExpectTheTargetAlone(const std::vector<uint8_t>& bytes) const
    {
        EXPECT_EQ(FileBytes(m_Target), bytes);
        EXPECT_EQ(m_Folder.Names(), std::vector<std::string>{"out.bin"});
    }

    TempFolder m_Folder{"quorix_output_file"};
    std::string m_Target = m_Folder.Path("out.bin");
};

TEST_F(OutputFileTest, TheTargetIsReplacedAtTheCommitAndNoOtherFileStays)
{
    COutputFile output;
    ASSERT_NE(output.Open(m_Target.c_str()), nullptr) << strerror(errno);
    Write(output, "new");
    const std::vector<std::string> open = m_Folder.Names();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], "out.bin");
    EXPECT_EQ(open[1].rfind("out.bin.tmp", 0), 0u) << open[1];
    EXPECT_EQ(FileBytes(m_Target), EARLIER);
    EXPECT_TRUE(output.Commit());
    ExpectTheTargetAlone(Bytes("new"));
}

// Outputs of one path open at once each write a file of their own; the last
// one put in place is the target.
TEST_F(OutputFileTest, TwoOutputsOfOnePathWriteFilesOfTheirOwn)
{
    COutputFile first;
    COutputFile second;
    ASSERT_NE(first.Open(m_Target.c_str()), nullptr) << strerror(errno);
    ASSERT_NE(second.Open(m_Target.c_str()), nullptr) << strerror(errno);
    Write(first, "first");
    Write(second, "second");
    EXPECT_EQ(m_Folder.Names().size(), 3u) << "two temporary files beside the target";
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(FileBytes(m_Target), Bytes("first"));
    EXPECT_TRUE(second.Commit());
    ExpectTheTargetAlone(Bytes("second"));
}

// A name that exists is never opened, whatever it is: the file keeps its
// bytes, and a link neither its own nor those of what it names.
TEST_F(OutputFileTest, ANewFileIsNeverMadeWhereANameExists)
{
    std::vector<std::string> names = {m_Target};
#ifndef _WIN32
    TempFolder elsewhere("quorix_output_file_victim");
    const std::string victim = elsewhere.Path("victim");
    WriteFileBytes(victim, EARLIER);
    const std::string link = m_Folder.Path("link");
    const std::string dangling = m_Folder.Path("dangling");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0) << strerror(errno);
    ASSERT_EQ(symlink(elsewhere.Path("missing").c_str(), dangling.c_str()), 0) << strerror(errno);
    names.insert(names.end(), {link, dangling});
#endif
    for (const std::string& name : names) {
        errno = 0;
        EXPECT_EQ(CreateNewFile(name.c_str(), nullptr), nullptr) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(FileBytes(m_Target), EARLIER);
#ifndef _WIN32
    EXPECT_EQ(FileBytes(victim), EARLIER);
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"victim"});
#endif
}

TEST_F(OutputFileTest, AReadOnlyTargetIsRefusedAndKept)
{
    const ReadOnlyMark mark(m_Target);
    COutputFile output;
    errno = 0;
    EXPECT_EQ(output.Open(m_Target.c_str()), nullptr);
    EXPECT_EQ(errno, EACCES);
    ExpectTheTargetAlone(EARLIER);
}

// What a signal's handler does: the temporary file goes at once, so the
// output can no longer be put in place.
TEST_F(OutputFileTest, AnOutputWhoseFileTheSignalHandlerRemovedReplacesNothing)
{
    COutputFile output;
    ASSERT_NE(output.Open(m_Target.c_str()), nullptr) << strerror(errno);
    Write(output, "new");
    COutputFile::RemoveUnfinishedNow();
#ifndef _WIN32
    // Windows removes an open file once it is closed.
    EXPECT_EQ(m_Folder.Names(), std::vector<std::string>{"out.bin"});
#endif
    EXPECT_FALSE(output.Commit());
    ExpectTheTargetAlone(EARLIER);
}

#ifndef _WIN32
// A user who may write in the folder but not the file does not replace it:
// the system's answer for that user counts, not only the file's mode. The
// tests run as root, whom the system lets write everything: the child opens
// as another user.
TEST_F(OutputFileTest, AFileThatTheUserMayNotWriteIsRefusedInAFolderOpenToAll)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to open as another user";
    }
    ASSERT_EQ(chmod(m_Target.c_str(), 0644), 0);
    const std::string parent = m_Target.substr(0, m_Target.rfind('/'));
    ASSERT_EQ(chmod(parent.c_str(), 0777), 0);
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (setuid(65534) != 0) {
            _exit(2);
        }
        COutputFile output;
        if (output.Open(m_Target.c_str()) != nullptr) {
            output.Commit();
            _exit(3);
        }
        _exit(errno == EACCES ? 0 : 4);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ExpectTheTargetAlone(EARLIER);
}
#endif

} // namespace
