#include "backup_sign_lib/backup_sign.h"
#include "backup_sign_lib/rsa_keys.h"
#include "tests/support/child.h"
#include "tests/support/fixed_params.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace brask;
using test_support::readFile;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Step = std::function<void()>;

void print(const std::string& text) {
    fputs(text.c_str(), stdout);
    fflush(stdout); // a helper that can't be started would write it once more
}

/// A product tree whose helper is a shell script that does what the test says.
class KeyPairStore : public testing::Test {
protected:
    KeyPairStore() {
        std::filesystem::create_directories(root.path("admin/htdocs"));
        setHelper("cat pair", "cat > pair");
        const auto [privateKey, publicKey] = generateServerKeypair();
        root.write("pair", privateKey + "\n\n" + publicKey);
    }

    /// The helper runs `get` or `set` in the product root, and notes its call and its surroundings.
    void setHelper(const std::string& get, const std::string& set) const {
        root.write(kHelper, "#!/bin/sh\ncd '" + root.path() +
                                "'\necho \"$@\" >> calls\nenv >> environments\ncase $1 in\n"
                                "--get-backup-certificate) " +
                                get + ";;\n--set-backup-certificate) " + set + ";;\nesac\n");
        std::filesystem::permissions(root.path(kHelper), std::filesystem::perms::owner_all);
    }

    /// Runs `steps` in a process of their own, for the pair that BackupSign holds is the process's. What each
    /// has printed, and the error that it raised, if any, as "Tag: text".
    static std::vector<std::string> run(const std::vector<Step>& steps) {
        constexpr char kStepEnd = '\f';
        const auto outcome = test_support::inChild([&steps] {
            for (const Step& step : steps) {
                try {
                    step();
                } catch (const IExTraceable& e) {
                    const std::string tag = e.std::runtime_error::what();
                    print(tag + ": " + e.what());
                }
                print(std::string(1, kStepEnd));
            }
        });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<std::string> results(1);
        for (const char c : outcome.out) {
            if (c == kStepEnd) {
                results.emplace_back();
            } else {
                results.back() += c;
            }
        }
        results.pop_back();
        return results;
    }

    /// How the helper was called so far: "g" for each time that the pair was fetched, "s" for each time that
    /// one was handed over.
    std::string calls() const {
        std::string text = readFile(root.path("calls"));
        for (const auto& [request, letter] :
             {std::pair("--get-backup-certificate\n", "g"), std::pair("--set-backup-certificate\n", "s")}) {
            for (size_t at = 0; (at = text.find(request, at)) != std::string::npos;) {
                text.replace(at, std::strlen(request), letter);
            }
        }
        return text;
    }

    std::string storedPair() const { return readFile(root.path("pair")); }

    static constexpr const char* kHelper = "admin/bin/backup_restore_helper";

    const test_support::TempDir root;
    const test_support::FixedParams params{{{"PRODUCT_ROOT_D", root.path()}}};
    const std::vector<std::string> dump{root.write("dump", "some dump")};

    BackupSign sign;
    const Step load = [this] { sign.LoadServerCertificate(); };
    const Step generate = [this] { sign.GenerateSign(); };
    const Step printCertificate = [this] { print(sign.GetCertificate()); };
    const Step signDump = [this] { sign.SignDump(dump); };
    const Step verifyDump = [this] { sign.VerifyDump(dump); };
    /// Prints what is logged on the way as well.
    const Step ensureAloud = [this] {
        const test_support::RecordingLog log;
        sign.EnsureServerCertificate();
        for (const std::string& line : log.lines) {
            print(line);
        }
    };
};

TEST_F(KeyPairStore, GeneratingReplacesThePairAndPublishesItsPublicKey) {
    const std::string old = storedPair();
    root.write("admin/htdocs/bu_pubkey.txt", std::string(4096, 'x'));

    EXPECT_THAT(run({generate, signDump, verifyDump}), ElementsAre("", "", ""));
    EXPECT_EQ(calls(), "s");
    EXPECT_NE(storedPair(), old);
    EXPECT_THAT(storedPair(), StartsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    const std::string publicKey = storedPair().substr(storedPair().find("\n\n\n") + 3);
    EXPECT_EQ(readFile(root.path("admin/htdocs/bu_pubkey.txt")),
              "Public key which may be used to verify dumps made from this host\n\n" + publicKey + "\n");
    EXPECT_THAT(readFile(root.path("environments")), Not(HasSubstr("KEY-")));

    EXPECT_THAT(run({verifyDump}), ElementsAre(""));
    EXPECT_THAT(run({generate, verifyDump}), ElementsAre("", "VerifyError: Signature is wrong"));
}

TEST_F(KeyPairStore, AFetchedPairServesAllCommandsOfTheProcess) {
    // The line feeds move at the boundary, so the output is again what is stored.
    EXPECT_THAT(run({signDump, verifyDump, printCertificate}), ElementsAre("", "", storedPair()));
    EXPECT_EQ(calls(), "g");
}

TEST_F(KeyPairStore, AnyFailedLoadEndsInANewPair) {
    const struct {
        std::string get;
        std::string reason; // what it begins with
    } cases[] = {
        {"exit 3", "Unable to get backup sign certificate"},
        {"echo broken; exit 3", "Unable to get backup sign certificate: broken\n"},
        {"kill -KILL $$", "Unable to get backup sign certificate"},
        {"exit 0", "Incorrect backup sign certificate"},
        {"echo one; echo two", "Incorrect backup sign certificate"},
    };

    for (const auto& [get, reason] : cases) {
        root.write("calls", "");
        setHelper(get, "cat > pair");
        EXPECT_THAT(run({load, ensureAloud, signDump, verifyDump}),
                    ElementsAre(StartsWith("CertificateNotFoundError: " + reason),
                                StartsWith("Failed to load backup sign certificate: " + reason), "", ""))
            << get;
        EXPECT_EQ(calls(), "ggs") << get;
    }
}

TEST_F(KeyPairStore, AHelperThatFailsBothWaysIsToldByTheSecondFailure) {
    setHelper("echo gone; exit 1", "cat > /dev/null; echo no room; exit 1");
    EXPECT_THAT(run({signDump}),
                ElementsAre(AllOf(
                    StartsWith("SetBackupCertificateError: Unable to set backup sign certificate: no room\n"),
                    Not(HasSubstr("KEY-")))));
    EXPECT_EQ(calls(), "gs");
    EXPECT_EQ(readFile(dump[0]), "some dump");
}

TEST_F(KeyPairStore, AMissingHelperIsAMessageAndNotDeath) {
    std::filesystem::remove(root.path(kHelper));
    const auto reason = HasSubstr("forkExecvPipes: execv() failed: No such file or directory");
    for (int i = 0; i < 10; ++i) { // the helper's end and our writing to it race
        EXPECT_THAT(
            run({load, signDump}),
            ElementsAre(
                AllOf(StartsWith("CertificateNotFoundError: Unable to get backup sign certificate: "),
                      reason),
                AllOf(StartsWith("SetBackupCertificateError: Unable to set backup sign certificate: "),
                      reason, Not(HasSubstr("KEY-")))));
    }
}

TEST_F(KeyPairStore, WhatTheHelperGivesIsNotLookedInto) {
    setHelper("printf '\\n\\nno key'", "exit 1");
    EXPECT_THAT(
        run({load, signDump, verifyDump}),
        ElementsAre("", "SignError: Can't initialize RSA private key", "VerifyError: Dump is not signed"));
    // A pair with an empty half counts as none.
    EXPECT_EQ(calls(), "ggg");
}

TEST_F(KeyPairStore, ANewPairIsInForceThoughItCannotBePublished) {
    std::filesystem::remove(root.path("admin/htdocs"));
    const auto results = run({generate, signDump, printCertificate});
    EXPECT_THAT(results, ElementsAre("GenerationError: Unable to save certificate to " + root.path() +
                                         "/admin/htdocs/bu_pubkey.txt",
                                     "", storedPair()));
    EXPECT_EQ(calls(), "s");
}

TEST_F(KeyPairStore, AFailedStoreLeavesThePairAsItWas) {
    setHelper("cat pair", "exit 1");
    EXPECT_THAT(run({printCertificate, generate, printCertificate}),
                ElementsAre(storedPair(),
                            StartsWith("SetBackupCertificateError: Unable to set backup sign certificate"),
                            storedPair()));
    EXPECT_EQ(calls(), "gs");
}

TEST_F(KeyPairStore, AfterAFailedLoadTheHelperIsAskedUntilAPairIsStored) {
    setHelper("test -e ready && cat pair", "cat > pair");
    const Step makeReady = [this] { root.write("ready", ""); };
    const Step store = [this] { sign.StoreServerKeypair("private", "public"); };
    EXPECT_THAT(
        run({load, makeReady, load, load, store, load, printCertificate}),
        ElementsAre(StartsWith("CertificateNotFoundError: "), "", "", "", "", "", "private\n\npublic"));
    EXPECT_EQ(calls(), "gggs");
    EXPECT_EQ(storedPair(), "private\n\npublic");
}

TEST_F(KeyPairStore, ValidityIsAskedWithoutErrors) {
    Digest digest;
    digest.update("x", 1);
    const auto aloud = [](const std::function<bool()>& question) -> Step {
        return [question] {
            const test_support::RecordingLog log;
            const bool answer = question();
            print((answer ? "yes" : "no") + (log.lines.empty() ? "" : ", " + log.lines.front()));
        };
    };
    const auto isDumpValid = aloud([this] { return sign.IsDumpSignValid(dump); });
    const auto isSignValid = [&](const Digest& of) {
        return aloud([&] { return sign.IsSignValid(sign.SignDigest(digest), of); });
    };
    EXPECT_THAT(run({isDumpValid, signDump, isDumpValid, isSignValid(digest), isSignValid(Digest()),
                     [this] { sign.IsDumpSignValid({root.path("missing")}); }}),
                ElementsAre(AllOf(StartsWith("no, "), HasSubstr("Dump is not signed")), "", "yes", "yes",
                            AllOf(StartsWith("no, "), HasSubstr("Digest is wrong")),
                            "FileNotFoundError: File " + root.path("missing") + " not found"));
    EXPECT_EQ(calls(), "g");
}

} // namespace
