#include "tests/support/program.h"

#include <gmock/gmock.h>

namespace {

using namespace test_support;
namespace fs = std::filesystem;

const std::string kGet = "--get-backup-certificate";
const std::string kSet = "--set-backup-certificate";
const std::string kPair = "-----BEGIN RSA PRIVATE KEY-----\nMIIC\n-----END RSA PRIVATE KEY-----\n\n\n"
                          "-----BEGIN RSA PUBLIC KEY-----\nMIGJ\n-----END RSA PUBLIC KEY-----\n";

std::string pairOf(char letter, size_t size = 60000) {
    return std::string(size / 2, letter) + "\n\n" + std::string(size - size / 2 - 2, letter);
}

/// Status 1 and one line with this reason.
auto failsWith(const std::string& reason) {
    return testing::MatchesRegex("1:[^\n]*" + reason + "[^\n]*\n");
}

class BackupRestoreHelper : public testing::Test {
protected:
    BackupRestoreHelper() {
        fs::create_directory(root.path("var"));
        fs::create_directories(root.path("admin/bin"));
        fs::copy_file(HELPER, helper);
    }

    /// Runs the helper from a shell. Its status, and behind a colon what it printed.
    std::string run(const std::string& arguments, const std::string& input = "",
                    const std::string& setup = "") const {
        const auto result = runProgram({"/bin/sh", "-c", setup + " exec " + helper + " " + arguments}, {}, input);
        return std::to_string(result.status) + ":" + result.out;
    }

    TempDir root;
    // The helper keeps the pair in the tree that it stands in.
    const std::string helper = root.path("admin/bin/backup_restore_helper");
    const std::string stored = root.path("var/backup_certificate/pair.pem");
};

TEST_F(BackupRestoreHelper, ReturnsTheLastStoredPairByteForByte) {
    for (const std::string& pair : {kPair, std::string("\xff\x01\n\n\n\r\x80\n\n"), pairOf('x', 65536)}) {
        EXPECT_EQ(run(kSet, pair), "0:");
        EXPECT_EQ(run(kGet), "0:" + pair);
    }
    EXPECT_EQ(fs::status(stored).permissions(), fs::perms(0600));
}

TEST_F(BackupRestoreHelper, EachRefusalIsOneLineAndKeepsTheOldPair) {
    EXPECT_THAT(run(kGet), failsWith("No key pair is stored in "));
    run(kSet, kPair);
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {kSet, "", "", "is empty"},
        {kSet, pairOf('x', 65537), "", "is longer than 65536 bytes"},
        {kSet, std::string("a\n\nb\0c", 6), "", "holds a zero byte"},
        {kSet, "\n\nb\n", "", "is not two keys"},
        {kSet, kPair.substr(0, kPair.size() - 2), "", "is cut short"},
        {kSet, pairOf('n'), "trap '' XFSZ; ulimit -f 1;", "pair.pem.new: File too large"},
        {kGet + " " + kSet, pairOf('n'), "", "Exactly one argument is needed"},
    };
    for (const auto& [arguments, input, setup, reason] : cases) {
        EXPECT_THAT(run(arguments, input, setup), failsWith(reason));
        EXPECT_EQ(run(kGet), "0:" + kPair) << reason;
    }
    EXPECT_EQ(run(kGet, "", "exec >/dev/full;"), "1:");
    EXPECT_FALSE(fs::exists(stored + ".new"));
}

TEST_F(BackupRestoreHelper, ConcurrentAndKilledWritersLeaveOneWholePair) {
    run(kSet, pairOf('a'));
    for (int round = 0; round < 60; ++round) {
        Program killed({helper, kSet}, {}, pairOf('a'));
        Program writer({helper, kSet}, {}, pairOf('b'));
        usleep(static_cast<useconds_t>(round) * 100);
        killed.kill();
        EXPECT_THAT(run(kGet), testing::AnyOf("0:" + pairOf('a'), "0:" + pairOf('b'))) << round;
        EXPECT_EQ(writer.wait().status, 0);
    }
    // What a killed writer can leave at worst doesn't get into the next one's way.
    root.write("var/backup_certificate/pair.pem.new", std::string(100000, 'z'));
    EXPECT_EQ(run(kSet, kPair), "0:");
    EXPECT_EQ(run(kGet), "0:" + kPair);
}

} // namespace
