#include "tests/end_to_end/tool_fixture.h"

#include <sstream>

namespace {

using namespace end_to_end;
using namespace test_support;

class SessionTest : public ToolTest {
protected:
    std::string session = dir.path("sessions/one");

    std::string log() const { return readFile(session + "/migration.log"); }
};

TEST_F(SessionTest, LogTellsHowTheRunBeganWhatWentWrongAndHowItEnded) {
    const std::string dump = dir.write("dump", "content");
    const std::string option = "--session-path=" + session;
    expectSilentSuccess({option, "--sign-dump", dump});
    const auto logOf = [](const std::string& command, const std::string& between, char exitCode) {
        return MatchesRegex("[^\n]* INFO +backup_sign started : " BACKUP_SIGN_PROGRAM " " + command + "\n" +
                            between + "[^\n]* backup_sign finished\\. Exit code: " + exitCode + "\n");
    };
    EXPECT_THAT(log(), logOf(option + " --sign-dump " + dump,
                             ".* Failed to load backup sign certificate: Unable to get .*\n", '0'));

    std::filesystem::remove(session + "/migration.log");
    dir.write("dump", "changed" + readFile(dump).substr(7));
    expectFailure({option, "--verify-dump", dump}, "Digest is wrong");
    EXPECT_THAT(log(),
                logOf(option + " --verify-dump " + dump, ".* VerifyError Digest is wrong \\[.*\n", '1'));

    // Not an error of the family: it leaves the bracket as an exception.
    std::filesystem::remove(session + "/migration.log");
    const std::string tooLong(300, 'x');
    const Outcome outcome = tool({option, "--sign-dump", tooLong});
    EXPECT_EQ(outcome.out.rfind("Error: filesystem error: ", 0), 0U) << outcome.out;
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(log(), logOf(option + " --sign-dump " + tooLong, "", '1'));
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
    const Outcome outcome = tool({"--session-path=" + session + "/", "--debug", "--verify-dump", "missing"},
                                 {{"CUSTOM_LOG", dir.path("custom.log")}, {"LC_ALL", ""}, {"LANG", "xx_YY"}});
    EXPECT_EQ(outcome.out, "File missing not found\n");
    const std::string line = "FileNotFoundError File missing not found";
    for (const std::string& text : {outcome.err, readFile(dir.path("custom.log")), log()}) {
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
    std::filesystem::remove(session + "/migration.log");

    const std::string properties = productPath("BMM/log4cpp.properties");
    std::ofstream(properties) << "log4j.appender.A=NoSuchAppender\nlog4j.rootCategory=DEBUG, A\n";
    const Outcome broken = tool({"--session-path=" + session, "--sign-dump", file});
    EXPECT_EQ(broken.out.rfind("Error: ", 0), 0U) << broken.out;
    EXPECT_EQ(broken.status, 1);
    std::filesystem::remove(properties);
    expectFailure({"--session-path=" + session, "--sign-dump", file},
                  "Error: File " + properties + " does not exist");
    EXPECT_EQ(readFile(file), "content");
    EXPECT_FALSE(std::filesystem::exists(session + "/migration.log"));
}

TEST_F(SessionTest, ProfileGetsTwoRecordsAndNothingElseDependsOnIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give the profile to the panel's group";
    }
    const std::string dump = dir.write("dump", "content");
    expectSilentSuccess({"--sign-dump", dump});
    const auto profiled = [&](const std::map<std::string, std::string>& env) {
        std::filesystem::remove(dir.path("profile.log"));
        EXPECT_EQ(tool({"--verify-dump", dump}, env).status, 0);
        return std::filesystem::exists(dir.path("profile.log")) ? readFile(dir.path("profile.log")) : "";
    };
    EXPECT_THAT(profiled({{"CUSTOM_LOG", dir.path("custom.log")}}),
                MatchesRegex("\\{\"attributes\":\\{\"process.command_line\":\"" BACKUP_SIGN_PROGRAM
                             " --verify-dump " +
                             dump + "\",[^\n]*\"name\":\"backup_sign --verify-dump\",[^\n]*\n" +
                             "\\{\"attributes\":\\{\\},\"finish\":[^\n]*\n"));

    shell("! CUSTOM_LOG=\"$2\" \"$1\" --verify-dump missing >&-",
          {BACKUP_SIGN_PROGRAM, dir.path("custom.log")});
    EXPECT_THAT(readFile(dir.path("profile.log")), Not(HasSubstr("\nFile missing not found")))
        << "the profile was opened in the place of standard output";
    EXPECT_EQ(profiled({{"CUSTOM_LOG", dir.path("custom.log")}, {"BMM_PROFILE_ASYNC_RUN", "1"}}), "");
    EXPECT_EQ(profiled({{"CUSTOM_LOG", "/proc/none/custom.log"}}), "");
}

} // namespace
