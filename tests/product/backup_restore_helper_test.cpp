#include "tests/support/support.h"

#include <regex>

namespace {

using namespace test_support;

const std::string kGet = "--get-backup-certificate";
const std::string kSet = "--set-backup-certificate";
const std::string kList = "--list-backup-certificates";
const std::string kRestore = "--restore-backup-certificate";
const std::string kPublish = "--publish-backup-certificate";

const std::string kPrivate = "-----BEGIN RSA PRIVATE KEY-----\nMIIC\nAAAA\n-----END RSA PRIVATE KEY-----\n";
const std::string kPublic = readFile(SOURCE_FOLDER "/tests/data/pkcs1.pub");
const std::string kSameKey = readFile(SOURCE_FOLDER "/tests/data/spki.pub");
// By openssl(1): rsa -pubout -outform DER, dgst -sha256 -binary, base64.
const std::string kFingerprint = "SHA256:JdUriDe44kswIBdxd8CDJGKoP5D1so8QbCHeo8uTbfI";
const std::string kPair = kPrivate + "\n\n" + kPublic;

std::string pairOf(char letter, size_t size = 60000) {
    return std::string(size / 2, letter) + "\n\n" + std::string(size - size / 2 - 2, letter);
}

/// Status 1 and one line with this reason.
auto failsWith(const std::string& reason) {
    return MatchesRegex("1:[^\n]*" + reason + "[^\n]*\n");
}

class BackupRestoreHelper : public testing::Test {
protected:
    BackupRestoreHelper() {
        fs::create_directory(root.path("var"));
        fs::create_directories(root.path("admin/bin"));
        fs::create_directory(root.path("admin/htdocs"));
        fs::copy_file(HELPER, root.path("admin/bin/backup_restore_helper"));
    }

    /// Runs a script in the store, in which the helper is "$h". Its status, and after a colon its output.
    std::string shell(const std::string& script, const std::string& input = "") const {
        const auto result =
            runProgram({"/bin/sh", "-c", "cd \"$1\" 2>/dev/null || cd \"${1%/*}\"; h=$2; " + script, "sh",
                        store, root.path("admin/bin/backup_restore_helper")},
                       {}, input);
        return std::to_string(result.status) + ":" + result.out;
    }

    std::string run(const std::string& arguments, const std::string& input = "") const {
        return shell("exec $h " + arguments, input);
    }

    /// The archived pairs by age, each as its name.
    std::vector<std::string> archive() const {
        std::vector<std::string> names = split(shell("printf '|%s' pair.pem.*"));
        names.erase(names.begin());
        return names;
    }

    TempDir root;
    // The helper keeps the pairs in the tree that it is in.
    const std::string store = root.path("var/backup_certificate");
    const std::string current = store + "/pair.pem";
    const std::string published = root.path("admin/htdocs/bu_pubkey.txt");
};

TEST_F(BackupRestoreHelper, ServesWhateverHoldsBothKeysInTheWireForm) {
    const std::pair<std::string, std::string> cases[] = {
        {kPair, kPair},
        {std::regex_replace(kPair, std::regex("\n"), "\r\n"), kPair},
        {std::regex_replace(kPair, std::regex("\n"), " \n"), kPair},
        {"\xef\xbb\xbf" + kPublic + "#\n\n" + kPrivate.substr(0, kPrivate.size() - 1), kPair},
        {kPair + std::string(100, '\0'), kPair},
        {kPrivate + "-----BEGIN PUBLIC KEY-----\nAAAA\n" + kPublic, kPair},
        {"a\r\n\r\nb\r\n", "a\n\nb\n"},
        {pairOf('x', 65536), pairOf('x', 65536)},
    };
    for (const auto& [text, served] : cases) {
        SCOPED_TRACE(text.substr(0, 500));
        EXPECT_EQ(run(kSet, text), "0:");
        EXPECT_EQ(readFile(current), text);
        EXPECT_EQ(run(kGet), "0:" + served);
        fs::rename(current, root.path("elsewhere"));
        fs::create_symlink("../../elsewhere", current);
        EXPECT_EQ(run(kGet), "0:" + served) << "behind a link";
    }
    EXPECT_EQ(fs::status(store).permissions(), fs::perms(0700));
}

TEST_F(BackupRestoreHelper, EachRefusalIsOneLineAndKeepsTheOldPair) {
    EXPECT_THAT(run(kGet), failsWith("No key pair is stored as "));
    EXPECT_THAT(run(kPublish), failsWith("No key pair is stored as "));
    EXPECT_EQ(run(kList), "0:");
    run(kSet, kPair);
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"$h " + kSet, "", "is empty"},
        {"$h " + kSet + " <&-", "", "standard input: Bad file descriptor"},
        {"$h " + kSet, pairOf('x', 65537), "is longer than 65536 bytes"},
        {"$h " + kSet, std::string("a\n\nb\0c", 6), "holds a zero byte"},
        {"$h " + kSet, "\n\nb\n", "is not two keys"},
        {"$h " + kSet, kPair.substr(0, kPair.size() - 2), "holds no whole public key"},
        {"trap '' XFSZ; ulimit -f 1; $h " + kSet, pairOf('n'), "pair.pem.new: File too large"},
        {"mv lock l; ln -s ../made lock; $h " + kSet + "; s=$?; mv l lock; exit $s", kPair, "Can't lock"},
        {"$h --set", pairOf('n'), "Unknown argument --set"},
        {"$h " + kGet + " " + kSet, pairOf('n'), "takes no argument"},
        {"$h " + kRestore, "", "takes one argument"},
        {"$h " + kRestore + " pair.pem.20000101T000000.000000Z", "", "No key pair is stored as"},
        {"cp pair.pem ../; $h " + kRestore + " ../pair.pem", "", "is not the name of an archived"},
        {"echo >pair.pem.2; $h " + kRestore + " pair.pem.2; s=$?; rm pair.pem.2; exit $s", "", "two keys"},
        {"rm -r ../../admin/htdocs; $h " + kPublish, "", "Can't open .*htdocs: No such"},
    };
    for (const auto& [script, input, reason] : cases) {
        EXPECT_THAT(shell(script, input), failsWith(reason));
        EXPECT_EQ(run(kGet), "0:" + kPair) << reason;
    }
    EXPECT_THAT(archive(), ElementsAre("pair.pem.*"));
    EXPECT_FALSE(fs::exists(root.path("var/made")));
    EXPECT_EQ(shell("exec $h " + kGet + " >/dev/full"), "1:");
}

TEST_F(BackupRestoreHelper, KeepsWhateverANewPairReplaces) {
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"echo broken >pair.pem; chmod 644 pair.pem", "is not two keys", "-rw-------", "broken\n"},
        {"mkfifo -m 644 pair.pem", "is not a regular file", "prw-r--r--", ""},
        {"cp ../good ../target; ln -s ../target pair.pem", "", "-rw-------", kPair},
        {"head -c 65537 /dev/zero >../long; ln -s ../long pair.pem", "is longer", "lrwxrwxrwx", ""},
        {"ln -s nowhere pair.pem", "No key pair is stored", "lrwxrwxrwx", ""},
        {"ln -s pair.pem pair.pem", "Too many levels of symbolic links", "lrwxrwxrwx", ""},
    };
    root.write("var/good", kPair);
    for (const auto& [setup, reason, mode, content] : cases) {
        SCOPED_TRACE(setup);
        fs::remove_all(store);
        fs::create_directory(store);
        shell(setup);
        EXPECT_THAT(shell("exec timeout 10 $h " + kGet), HasSubstr(reason));
        EXPECT_EQ(run(kSet, pairOf('n')), "0:");
        EXPECT_EQ(run(kGet), "0:" + pairOf('n'));
        EXPECT_EQ(run(kList).substr(0, 4), "0:20") << "the year in which it came";
        EXPECT_EQ(fs::status(current).permissions(), fs::perms(0600));
        ASSERT_EQ(archive().size(), 1U);
        EXPECT_EQ(shell("stat -c %A -- pair.pem.*"), "0:" + mode + "\n");
        EXPECT_EQ(content, content.empty() ? "" : readFile(store + "/" + archive()[0]));
    }
    EXPECT_EQ(readFile(root.path("var/target")), kPair) << "nothing is written through a link";
    EXPECT_THAT(shell("rm pair.pem; mkdir pair.pem; $h " + kSet, kPair), failsWith("Can't keep"));
}

TEST_F(BackupRestoreHelper, ConcurrentWritersLeaveWholePairsOnly) {
    // What a killed writer can leave at worst doesn't get into the next one's way.
    root.write("var/backup_certificate/pair.pem.new", std::string(100000, 'z'));
    root.write("var/backup_certificate/pair.pem.copy", "z");
    const std::string pairs[] = {pairOf('a'), pairOf('b')};
    const auto writer = program({root.path("admin/bin/backup_restore_helper"), kSet});
    for (int round = 0; round < 20; ++round) {
        Child one(writer, pairs[0]);
        EXPECT_EQ(Child(writer, pairs[1]).wait().status + one.wait().status, 0);
    }
    EXPECT_EQ(archive().size(), 39U);
    for (const std::string& name : archive()) {
        EXPECT_THAT(pairs, testing::Contains(readFile(store + "/" + name))) << name;
    }
}

TEST_F(BackupRestoreHelper, ListsRestoresAndPublishesPairs) {
    const std::string time = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z";
    for (const std::string& pair : {kPrivate + kSameKey, pairOf('x'), kPair}) {
        run(kSet, pair);
    }
    const std::vector<std::string> names = archive();
    ASSERT_EQ(names.size(), 2U);
    // The last one in the folder is not the last one in the archive.
    EXPECT_EQ(shell("set " + names[0] + "; mv $1 ../; cp ../$1 .; touch -d 2001-02-03T04:05:06Z $1"), "0:");
    EXPECT_THAT(run(kList), MatchesRegex("0:" + time + " " + kFingerprint + " current pair.pem\n" + time +
                                         " unusable archived " + names[1] + "\n2001-02-03T04:05:06Z " +
                                         kFingerprint + " archived " + names[0] + "\n"));

    const std::string headline = "Public key which may be used to verify dumps made from this host\n\n";
    for (const std::string setup : {"rm -f", "truncate -s 0", "ln -sf /dev/full"}) {
        EXPECT_EQ(shell(setup + " ../../admin/htdocs/bu_pubkey.txt; umask 026; $h " + kPublish), "0:");
        EXPECT_EQ(readFile(published), headline + kPublic + "\n");
        EXPECT_EQ(fs::symlink_status(published).permissions(), fs::perms(0640));
    }
    EXPECT_EQ(run(kRestore + " " + names[0]), "0:");
    EXPECT_EQ(run(kGet), "0:" + kPrivate + "\n\n" + kSameKey);
    EXPECT_EQ(readFile(published), headline + kSameKey + "\n");
    EXPECT_EQ(archive().size(), 3U) << "the restored pair stays and the one that it replaced has come";
    EXPECT_EQ(readFile(store + "/" + archive()[2]), kPair);

    EXPECT_THAT(run(kRestore + " " + names[1]), failsWith("not PEM"));
    EXPECT_EQ(run(kGet), "0:" + pairOf('x')) << "in force all the same";
}

TEST_F(BackupRestoreHelper, OpensNoFileAsAStandardStream) {
    run(kSet, kPair);
    // It waits for the lock, with the store's folder open as well.
    EXPECT_EQ(shell("exec 9<lock; flock 9; $h " + kSet +
                    " <pair.pem 9<&- >&- 2>&- & f=/proc/$!/fd; "
                    "for i in $(seq 500); do readlink $f/[3-8] | grep -q certificate/lock && break; sleep "
                    "0.01; done; "
                    "readlink $f/1 $f/2; kill $!"),
              "0:/dev/null\n/dev/null\n");
}

} // namespace
