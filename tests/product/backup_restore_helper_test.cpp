#include "tests/support/program.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

using namespace test_support;
using namespace std::string_literals;
using testing::HasSubstr;

const std::string pemPair = "-----BEGIN RSA PRIVATE KEY-----\nMIIC\n-----END RSA PRIVATE KEY-----\n\n\n"
                            "-----BEGIN RSA PUBLIC KEY-----\nMIGJ\n-----END RSA PUBLIC KEY-----\n";

std::string pairOf(char letter, size_t size = 60000) {
    return std::string(size / 2, letter) + "\n\n" + std::string(size - size / 2 - 2, letter);
}

class BackupRestoreHelper : public testing::Test {
protected:
    BackupRestoreHelper() {
        std::filesystem::create_directory(root.path("var"));
        std::filesystem::create_directories(root.path("admin/bin"));
        std::filesystem::copy_file(HELPER, helper);
    }

    std::vector<std::string> command(const std::string& argument) const { return {helper, argument}; }

    ProgramResult set(const std::string& pair) const {
        return runProgram(command("--set-backup-certificate"), pair);
    }

    ProgramResult get() const { return runProgram(command("--get-backup-certificate")); }

    /// Runs "set" or "get" under the shell's `setup`.
    ProgramResult underShell(const std::string& setup, const std::string& what,
                             const std::string& input = {}) const {
        const std::string script = setup + " exec '" + helper + "' --" + what + "-backup-certificate";
        return runProgram({"/bin/sh", "-c", script}, input);
    }

    TempDir root;
    // The helper keeps the pair in the tree that it stands in.
    const std::string helper = root.path("admin/bin/backup_restore_helper");
    const std::string folder = root.path("var/backup_certificate");
};

void expectOneLineReason(const ProgramResult& result, const std::string& part) {
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr(part));
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};

    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(BackupRestoreHelper, ReturnsTheLastStoredPairByteForByte) {
    for (const std::string& pair : {pemPair, pemPair.substr(0, pemPair.size() - 1), "a\n\nb"s,
                                    "\xff\x01\n\n\n\r\x80\n\n"s, pairOf('x', 65536)}) {
        const ProgramResult stored = set(pair);
        EXPECT_EQ(stored.status, 0);
        EXPECT_EQ(stored.out, "");
        const ProgramResult read = get();
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.out, pair);
    }
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(modeOf(folder + "/pair.pem"), 0600U);
}

TEST_F(BackupRestoreHelper, RefusesWhatIsNotAPairAndKeepsTheOldOne) {
    set(pemPair);
    const std::pair<std::string, std::string> cases[] = {
        {"", "is empty"},
        {pairOf('x', 65537), "is longer than 65536 bytes"},
        {"a\n\nb\0c"s, "holds a zero byte"},
        {"a\nb\n", "is not two keys"},
        {"\n\nb\n", "is not two keys"},
        {"a\n\n\n", "is not two keys"},
        {pemPair.substr(0, pemPair.size() - 2), "is cut short"},
        {pemPair.substr(0, pemPair.find("MIGJ")), "is cut short"},
    };
    for (const auto& [input, reason] : cases) {
        expectOneLineReason(set(input), "The new key pair " + reason);
        EXPECT_EQ(get().out, pemPair) << reason;
    }
}

TEST_F(BackupRestoreHelper, TakesExactlyOneKnownArgument) {
    const std::vector<std::string> cases[] = {{},
                                              {""},
                                              {"--help"},
                                              {"get-backup-certificate"},
                                              {"--get-backup-certificate", "--set-backup-certificate"}};
    for (const auto& arguments : cases) {
        std::vector<std::string> argv = {helper};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        expectOneLineReason(runProgram(argv, pemPair), "Exactly one argument is needed");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(BackupRestoreHelper, TellsWhyThereIsNoPairToPrint) {
    expectOneLineReason(get(), "No key pair is stored in " + folder);
    root.write("var/backup_certificate/pair.pem", "");
    expectOneLineReason(get(), "pair.pem is empty");

    const std::string stored = folder + "/pair.pem";
    std::filesystem::remove(stored);
    ASSERT_EQ(mkfifo(stored.c_str(), 0600), 0);
    expectOneLineReason(get(), "is not a regular file");
    std::filesystem::remove(stored);
    std::filesystem::create_symlink(root.write("elsewhere", pemPair), stored);
    expectOneLineReason(get(), "Too many levels of symbolic links");
}

TEST_F(BackupRestoreHelper, AStoreThatCannotBeWrittenKeepsItsPair) {
    set(pemPair);
    const ProgramResult full = underShell("trap '' XFSZ; ulimit -f 1;", "set", pairOf('n'));
    expectOneLineReason(full, "pair.pem.new: File too large");
    EXPECT_EQ(get().out, pemPair);
    EXPECT_FALSE(std::filesystem::exists(folder + "/pair.pem.new"));

    std::filesystem::remove(folder + "/lock");
    std::filesystem::create_directory(folder + "/lock");
    expectOneLineReason(set(pairOf('n')), "Can't lock " + folder);
    EXPECT_EQ(get().out, pemPair);

    std::filesystem::remove_all(root.path("var"));
    root.write("var", "");
    expectOneLineReason(set(pemPair), "Can't make " + folder + ": Not a directory");
    expectOneLineReason(get(), "Not a directory");
}

TEST_F(BackupRestoreHelper, FailsWhenItsStreamsDo) {
    set(pemPair);
    EXPECT_EQ(underShell("exec >/dev/full;", "get").status, 1);
    EXPECT_EQ(underShell("exec >&-;", "get").status, 1);
    expectOneLineReason(underShell("exec <&-;", "set"), "Can't read standard input");
    // A file that is opened while standard output is closed must not become it.
    EXPECT_EQ(underShell("exec >&-;", "set", "no pair").status, 1);
    EXPECT_EQ(get().out, pemPair);
}

TEST_F(BackupRestoreHelper, ReadersNeverSeeATornPair) {
    set(pairOf('a'));
    for (int round = 0; round < 40; ++round) {
        Program first(command("--set-backup-certificate"), pairOf('b'));
        Program second(command("--set-backup-certificate"), pairOf('a'));
        Program reader(command("--get-backup-certificate"));
        const ProgramResult read = reader.wait();
        EXPECT_EQ(read.status, 0) << read.out;
        EXPECT_TRUE(read.out == pairOf('a') || read.out == pairOf('b')) << read.out;
        EXPECT_EQ(first.wait().status + second.wait().status, 0);
    }
}

TEST_F(BackupRestoreHelper, AKilledWriterLeavesTheOldPairOrTheNewOne) {
    std::string before = pairOf('a');
    set(before);
    for (int round = 0; round < 60; ++round) {
        const std::string after = pairOf(static_cast<char>('b' + round % 20));
        Program writer(command("--set-backup-certificate"), after);
        usleep(static_cast<useconds_t>(round) * 100);
        writer.kill();
        writer.wait();
        const ProgramResult read = get();
        ASSERT_EQ(read.status, 0) << read.out;
        ASSERT_TRUE(read.out == before || read.out == after) << round;
        before = read.out;
    }
    // What a killed writer can leave at worst doesn't get into the next one's way.
    root.write("var/backup_certificate/pair.pem.new", std::string(100000, 'z'));
    EXPECT_EQ(set(pemPair).status, 0);
    EXPECT_EQ(get().out, pemPair);
    EXPECT_FALSE(std::filesystem::exists(folder + "/pair.pem.new"));
}

} // namespace
