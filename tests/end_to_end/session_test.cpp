#include "tests/end_to_end/tool_fixture.h"

namespace {

using namespace end_to_end;

class SessionTest : public ToolTest {
protected:
    std::string session = dir.path("sessions/one");

    std::string log() const { return readFile(session + "/migration.log"); }
};

TEST_F(SessionTest, LogTellsHowTheRunBeganWhatWentWrongAndHowItEnded) {
    const std::string dump = dir.write("dump", "content");
    const std::string option = "--session-path=" + session;
    expectSilentSuccess({option, "--sign-dump", dump});
    expectFailure({option, "--verify-dump", "/"}, "/ is not regular file");
    const auto logOf = [](const std::string& command, const std::string& between, char exitCode) {
        return "[^\n]* INFO +backup_sign started : " BACKUP_SIGN_PROGRAM " " + command + "\n" + between +
               "[^\n]* backup_sign finished\\. Exit code: " + exitCode + "\n";
    };
    EXPECT_THAT(log(),
                MatchesRegex(logOf(option + " --sign-dump " + dump,
                                   ".* Failed to load backup sign certificate: Unable to get .*\n", '0') +
                             logOf(option + " --verify-dump /", ".* IsNotRegularFileError / is .*\n", '1')));
}

TEST_F(SessionTest, RunWithoutASessionLeavesNoTrace) {
    const std::string dump = dir.write("dump", "content");
    expectSilentSuccess({"--generate"});
    const auto listing = [this] { return shell("cd \"$1\" && find . | sort", {dir.path()}); };
    const std::string before = listing();
    expectSilentSuccess({"--sign-dump", dump, "--verbose", "--debug"});
    expectSilentSuccess({"--session-path", "", "--sign-dump", dump, "--debug"});
    EXPECT_EQ(listing(), before);
}

TEST_F(SessionTest, DebugAlsoReachesStandardErrorAndCustomLogItsFileWithoutAnyPrivateKey) {
    replaceHelper("[ $1 = --get-backup-certificate ] || exec \"$REAL\" $1\n"
                  "echo -----BEGIN EC PRIVATE KEY-----; echo SECRET; exit 1");
    const std::string custom = dir.write("custom.log", ""); // one that was there before
    const Outcome outcome = tool({"--session-path=" + session + "/", "--debug", "--verify-dump", "missing"},
                                 {{"CUSTOM_LOG", custom}, {"LC_ALL", ""}, {"LANG", "xx_YY"}});
    EXPECT_EQ(outcome.out, "File missing not found\n");
    const std::string line = "FileNotFoundError File missing not found";
    for (const std::string& text : {outcome.err, readFile(custom), log()}) {
        EXPECT_THAT(text, HasSubstr(line));
        EXPECT_THAT(text, HasSubstr("Unable to get backup sign certificate: [private key]"));
        EXPECT_THAT(text, Not(HasSubstr("SECRET")));
    }
    EXPECT_THAT(log(), HasSubstr("Locale in the environment variables is invalid (LC_ALL=, LANG=xx_YY), "));
    EXPECT_EQ(shell("stat -c %a \"$1\"", {session + "/migration.log"}), "640\n");
}

TEST_F(SessionTest, WhatKeepsTheSessionOrItsLogFromOpeningEndsTheRun) {
    const std::string file = dir.write("file", "content");
    const std::string unable = "Error: Unable to create session: Unable to create session directory";
    expectFailure({"--session-path=" + file, "--sign-dump", file}, unable);
    expectFailure({"--session-path=/proc/self/none", "--sign-dump", file}, unable);
    for (const std::string inTheLogsPlace : {"ln -s nowhere", "ln -s ../../file", "mkdir -p", "mkfifo"}) {
        shell("mkdir -p \"$1\"; rm -rf \"$1/migration.log\"; " + inTheLogsPlace + " \"$1/migration.log\"",
              {session});
        expectFailure({"--session-path=" + session, "--sign-dump", file}, unable);
    }
    fs::remove(session + "/migration.log");
    const std::string properties = productPath("BMM/log4cpp.properties");
    fs::remove(properties);
    expectFailure({"--session-path=" + session, "--sign-dump", file},
                  "Error: File " + properties + " does not exist");
    EXPECT_EQ(readFile(file), "content");
    EXPECT_FALSE(fs::exists(session + "/migration.log"));
}

TEST_F(SessionTest, ProfileGetsTwoRecordsAndNothingElseDependsOnIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give the profile to the panel's group";
    }
    const auto profile = [&](const Environment& env) {
        fs::remove(dir.path("profile.log"));
        EXPECT_EQ(tool({"--get-certificate"}, env).status, 0);
        return shell("touch \"$1\"; cat \"$1\"", {dir.path("profile.log")});
    };
    const std::string log = dir.path("custom.log");
    EXPECT_THAT(profile({{"CUSTOM_LOG", log}}),
                MatchesRegex("\\{\"attributes\":\\{\"process.command_line\":\"" BACKUP_SIGN_PROGRAM
                             " --get-certificate\",[^\n]*\"name\":\"backup_sign --get-certificate\",[^\n]*\n"
                             "\\{\"attributes\":\\{\\},\"finish\":[^\n]*\n"));
    EXPECT_EQ(profile({{"CUSTOM_LOG", log}, {"BMM_PROFILE_ASYNC_RUN", "1"}}), "");
    EXPECT_EQ(profile({{"CUSTOM_LOG", "/proc/none/custom.log"}}), "");
    shell("! CUSTOM_LOG=\"$2\" \"$1\" --verify-dump missing >&-", {BACKUP_SIGN_PROGRAM, log});
    EXPECT_THAT(readFile(dir.path("profile.log")), Not(HasSubstr("\nFile missing not found")))
        << "the profile was opened in the place of standard output";
}

} // namespace
