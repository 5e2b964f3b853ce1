#include "tests/dumpsig/dumpsig_fixture.h"

#include <algorithm>

namespace {

using namespace dumpsig_test;

TEST_F(DumpsigTest, Verifies) {
    expectRows({
        {"dumpsig verify -k other.pub -k server.pub all", 0, "intact\nsigned with SHA256:* server.pub\n", ""},
        {"cat other.pub server.pub >both; dumpsig verify all --key both", 0,
         "intact\nsigned with SHA256:* both\n", ""},
        {"verify v1 v3 v3", 1, "Digest is wrong\n", ""},
        {"cp all bad; printf x >>bad; verify bad", 1,
         "Unable to parse the signature: *errors:; Entity: line 26: parser error : Extra content*\n", ""},
        {"cp server.pub \"$(printf 'x\ny')\"; dumpsig fingerprint x*; dumpsig verify -k x* all", 0,
         "SHA256:* x; y\nintact\nsigned with SHA256:* x; y\n", ""},
        // No address space has room for the stack of a second thread.
        {"(ulimit -s 200000000000; verify all)", 0, "intact\n*", ""},
        {"verify -q all && ! dumpsig verify -q -k other.pub all", 0, "", ""},
        // As it comes, in pieces of any size; the last volume, or all as one.
        {"cat v3 | verify v1 v2 -", 0, "intact\n*", ""},
        {"dd if=all bs=999 status=none | verify -", 0, "intact\n*", ""},
        {"{ echo done before; cat all; } >longer; { read line; verify -; } <longer", 0, "intact\n*", ""},
        {"head -c 900000 all | verify -", 1, "Dump is not signed\n", ""},
        {"mkfifo p1 p2; cat v1 >p1 & cat v3 >p2 & verify p1 v2 p2", 0, "intact\n*", ""},
        // The document is looked for in the last volume alone.
        {"tail -c 1000 v3 | verify v1 v2 -", 1, "Dump is not signed\n", ""},
        {"cp v3 ./-; verify v1 ./-", 0, "intact\n*", ""},
    });
}

TEST_F(DumpsigTest, TellsPrograms) {
    expectRows({
        {"verify --json v1 v2 v3", 0,
         R"({"verdict":"intact","volumes":["v1","v2","v3"],"signedBytes":1000005,"documentOffset":5,)"
         R"("documentBytes":1196,"digest":"*","key":{"file":"server.pub","fingerprint":"SHA256:*"},)"
         "\"seconds\":*.*,\"error\":null}\n",
         ""},
        {"dumpsig verify --json -k other.pub - <all", 1,
         R"({"verdict":"signature-wrong","volumes":["-"],"signedBytes":1000005,"documentOffset":1000005,)"
         R"(*,"key":null,"seconds":*.*,"error":"Signature is wrong"}*)",
         ""},
        {"[ $(verify --json all | jq -r .digest) = $(sha1sum <content | cut -c -40) ]", 0, "", ""},
        {"cp v3 \"$(printf 'b\\377\\342\\202z\\n')\"; verify --json v1 b*", 0,
         "*\"volumes\":[\"v1\",\"b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\"]*", ""},
        {"verify --json v1", 1,
         R"({"verdict":"not-signed","volumes":["v1"],"signedBytes":null,"documentOffset":null,"documentBytes":null,)"
         R"("digest":null,"key":null,"seconds":*.*,"error":"Dump is not signed"}*)",
         ""},
        {"verify --json none", 2,
         R"({"verdict":"unknown",*"key":null,"seconds":*.*,"error":"none: No such file or directory"}*)",
         "dumpsig: none: No such file or directory\n"},
        {"dumpsig info --json v1 v3", 0,
         R"({"documentOffset":5,"documentBytes":1196,"digest":"*","algorithm":"rsa-sha1","keyBits":1024,)"
         R"("keyFingerprint":"SHA256:*","keyName":"bsabackup.pem","error":null}*)",
         ""},
        {"[ \"$(dumpsig info --json v3 | jq -r .keyFingerprint) server.pub\" = \"$(dumpsig fingerprint "
         "server.pub)\" ]",
         0, "", ""},
        {"{ echo done before; cat v3; } >longer; { read line; dumpsig info -; } <longer", 0,
         "document offset   5\n*\nkey name          bsabackup.pem\n", ""},
        {"sed s/DigestValue\\>/\\&QUJD/ v3 | dumpsig info --json -", 1,
         R"({"documentOffset":null,"documentBytes":null,"digest":null,"algorithm":null,"keyBits":null,)"
         R"("keyFingerprint":null,"keyName":null,"error":"*digest*"}*)",
         ""},
        {"sed s/Modulus\\>/\\&eHh4/ v3 | dumpsig info -", 1, "", "dumpsig: -: *key is no number\n"},
    });
}

TEST_F(DumpsigTest, KeepsErrorsApartFromVerdicts) {
    expectRows({
        {"verify v1 none v3; dumpsig verify -k \"\" all", 2, "",
         "dumpsig: none: No such file or directory\ndumpsig: \"\": No such file or directory\n"},
        {"verify v1 - <&-", 2, "", "dumpsig: standard input: Bad file descriptor\n"},
        // At the first block, and in the thread that reads ahead.
        {"verify /proc/self/mem v3", 2, "", "dumpsig: /proc/self/mem: Input/output error\n"},
        {"dumpsig cat -k server.pub v1 /proc/self/mem v3 >out", 2, "",
         "dumpsig: /proc/self/mem: Input/output error\n"},
        {"mkfifo p; (truncate -s 10 v2; cat v1) >p & echo 0123456789 >v2\n"
         "verify p v2 v3",
         2, "", "dumpsig: v2: shrank while it was read\n"},
        {"(truncate -s 1000 v3; cat v1) >p & verify p v3", 2, "", "dumpsig: v3: shrank while it was read\n"},
        {"verify all >/dev/full", 2, "", "dumpsig: standard output: No space left on device\n"},
        {"verify all >&-", 2, "", "dumpsig: standard output: Bad file descriptor\n"},
        {"dumpsig fingerprint; dumpsig \"$(printf 'very\nfy')\" v1", 2, "",
         "dumpsig: no key file is given\ndumpsig: very; fy is neither a command nor an option\n"},
        {"dumpsig --version", 0, "dumpsig *.*.*\n", ""},
        {"dumpsig cat --help", 0, "*--key*Exit code: *", ""},
    });
}

TEST_F(DumpsigTest, TakesNothingButPublicKeys) {
    expectRows({
        {"for key in server.pub other.pub; do\n"
         "    form=; grep -q 'BEGIN RSA' $key && form=RSAPublicKey_in || form=pubin\n"
         "    openssl rsa -$form -in $key -pubout -outform DER 2>&- | openssl dgst -sha256 -binary >hash\n"
         "    echo \"SHA256:$(base64 <hash | tr -d =) $key\"; done >expected\n"
         "dumpsig fingerprint server.pub other.pub | cmp - expected",
         0, "", ""},
        {"cat server.pub | dumpsig verify -k - all", 2, "", "dumpsig: -: *\n"},
    });
    // Each a file of keys with what is told of it. Anything that must not be there spoils it, good key or
    // not.
    const std::pair<const char*, const char*> files[] = {
        {"cat server.pub; echo no PRIVATE KEY; sed 's/$/\\r/' other.pub", "SHA256:* bad\nSHA256:* bad\n"},
        {"openssl ecparam -name prime256v1; openssl pkey -in ec -pubout; cat other.pub", "SHA256:* bad\n"},
        {"openssl pkey -in ec -pubout", "dumpsig: bad: holds no RSA public key\n"},
        {"echo -----BEGIN PUBLIC KEY-----; { openssl rsa -pubin -in other.pub -outform DER; echo; } | "
         "base64\n"
         "echo -----END PUBLIC KEY-----",
         "dumpsig: bad: holds a damaged block\n"},
        {"cat other.pub; openssl req -x509 -key private.pem -subj /CN=x",
         "dumpsig: bad: holds a certificate*\n"},
        {"cat other.pub; echo -----BEGIN OPENSSH PRIVATE KEY-----", "dumpsig: bad: holds a private key*\n"},
        {"cat other.pub; echo x ---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----",
         "dumpsig: bad: holds a private key*\n"},
        {"cat other.pub; head -3 private.pem", "dumpsig: bad: holds a private key*\n"},
        {"head -c 65536 /dev/zero | tr '\\0' '\\n'", "dumpsig: bad: holds no RSA public key\n"},
        {"head -c 65537 /dev/zero | tr '\\0' '\\n'", "dumpsig: bad: is too long for a key file\n"},
    };
    run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 >ec");
    for (const auto& [made, told] : files) {
        const std::string answer =
            run("{ " + std::string(made) + "; } 2>&- >bad; dumpsig fingerprint bad 2>&1").out;
        EXPECT_TRUE(matches(answer, told)) << made << "\n" << answer;
    }
    for (const std::string& change :
         split("2d|2s/./*/|s/-END/END/|s/--BEGIN/-BEGIN/|$d|s/--$/-/|s/D PUB/D RSA PUB/|s/MII/MIII/")) {
        EXPECT_EQ(run("{ cat server.pub; sed '" + change +
                      "' other.pub; } >bad; dumpsig fingerprint none bad other.pub")
                      .err,
                  "dumpsig: none: No such file or directory\ndumpsig: bad: holds a damaged block\n")
            << change;
    }
}

TEST_F(DumpsigTest, Strips) {
    expectRows({
        {"umask 27; dumpsig strip -o out all && cmp out content && stat -c %a out", 0, "640\n", ""},
        // A folder that can be written and not read, which for root takes less than all rights.
        {"[ $(id -u) -ne 0 ] || as='setpriv --bounding-set=-dac_override,-dac_read_search'\n"
         "mkdir -m 300 dark; $as dumpsig strip -o dark/out all && cmp dark/out content",
         0, "", ""},
        {"dumpsig strip -o - all | cmp - content; dumpsig strip -o - - <all | cmp - content", 0, "", ""},
        {"echo >>v3; dumpsig strip --in-place v3 && cat v3", 0, "tail\n", ""},
        {"ln -s v1 link; dumpsig strip -o link all; dumpsig strip -o link --force all; ls -o link | cut -c 1",
         0, "-\n", "dumpsig: link: exists; --force replaces it\n"},
        {"ln -s all alink; ln all hard\n"
         "for out in all ./alink hard; do dumpsig strip -o $out --force all && echo $out; done",
         2, "", "dumpsig: all: would be*\ndumpsig: all: would be*\ndumpsig: all: would be*\n"},
        {"for file in alink . /dev/null; do dumpsig strip --in-place $file; done", 2, "",
         "dumpsig: alink: is a symbolic*\ndumpsig: .: Is a directory\ndumpsig: /dev/null: is no regular*\n"},
        {"mkfifo taken; dumpsig strip -o taken --force all; dumpsig strip -o none/x all", 2, "",
         "dumpsig: taken: is neither*\ndumpsig: none/x: No such file or directory\n"},
        {"mkfifo p; (echo x >late; cat all) >p & dumpsig strip -o late p; cat late", 0, "x\n",
         "dumpsig: late: File exists\n"},
        // A marker alone is not enough. From a pipe everything has been written by then.
        {"printf 'x<Signature xmlns=' >mark; dumpsig strip --in-place mark; cat mark | dumpsig strip -o - -",
         1, "x<Signature xmlns=", "dumpsig: mark: Unable to parse*\ndumpsig: -: Unable*\n"},
        {"cat v1 | dumpsig strip -o none -; (ulimit -f 1; dumpsig strip -o none all); ls -A | grep '^[n.]'",
         1, "", "dumpsig: -: Dump is not signed\ndumpsig: none: File too large\n"},
        {"dumpsig strip -o - all >>all", 2, "", "dumpsig: all: would be both read and written\n"},
    });
}

TEST_F(DumpsigTest, WritesNoContentToItsEndBeforeItIsVerified) {
    expectRows({
        {"dumpsig cat -k server.pub v1 v2 v3 | cmp - content", 0, "", ""},
        // However slow, and impatient, those at both ends are.
        {"{ sleep 0.2; cat all; } | perl -MFcntl -e 'fcntl $_, F_SETFL, O_NONBLOCK for *STDIN, *STDOUT; exec "
         "@ARGV' "
         "dumpsig cat -k server.pub - | { sleep 0.5; cmp - content; }",
         0, "", ""},
        {"dumpsig cat -k other.pub all >out; echo $?; stat -c %s out; cmp out content", 1, "1\n934469\n",
         "dumpsig: Signature is wrong\ncmp: EOF on out*"},
        {"dumpsig cat -k server.pub v3; dumpsig cat -k server.pub v1", 1, "",
         "dumpsig: Digest is wrong\ndumpsig: Dump is not signed\n"},
        {"{ dumpsig cat -k server.pub all; echo $? >&2; } | head -c 1", 0, "1", "141\n"},
        {"dumpsig cat -k server.pub v1 none", 2, "", "dumpsig: none: No such file or directory\n"},
        {"dumpsig cat -k server.pub v1 v2 v3 >>v3", 2, "", "dumpsig: v3: would be both read and written\n"},
    });
}

TEST_F(DumpsigTest, ShowsItsProgressOnATerminalAndCleansUp) {
    dir.write("shown", "timeout 20 sh -c 'until grep -qs B/s err; do sleep 0.05; done'");
    const auto slow = [&](const std::string& script) {
        return run("slowly() { cat v1; sleep 0.7; cat v2 v3; }\n" + script);
    };
    // When nothing is asked for, on a terminal; gone before the verdict is told.
    const Outcome shown = run(
        "script -qfec '{ cat v1; sh shown; cat v2 v3; } | dumpsig verify -k server.pub -' err </dev/null");
    EXPECT_TRUE(matches(shown.out, "\r* KiB, *B/s\x1b[K*\r\x1b[Kintact\r\n*")) << shown.out;
    EXPECT_LE(std::count(shown.out.begin(), shown.out.end(), ','), 40) << shown.out;
    // Not elsewhere, unless asked for, and not in a run that is over at once.
    EXPECT_EQ(slow("slowly | verify -").err, "");
    EXPECT_EQ(slow("verify --progress v3").err, "");
    EXPECT_EQ(slow("slowly | verify -q --progress -").err, "");
    // Gone before anything else is told, and when nobody takes the content.
    EXPECT_TRUE(matches(run("rm err; { cat v1; sh shown; cat v2 v3; } | dumpsig cat --progress -k other.pub "
                            "- 2>err >out; cat err")
                            .out,
                        "\r* KiB, *\r\x1b[Kdumpsig: Signature is wrong\n"));
    EXPECT_TRUE(matches(
        run("rm err; { sh shown; cat v1; } | dumpsig cat --progress -k server.pub - 2>err | true; cat err")
            .out,
        "\r0 B, *\r\x1b[K"));
    // Interrupted, it dies of the signal and leaves neither line nor file.
    const Outcome interrupted = run(R"sh(mkdir d; rm err; ulimit -c 0; mkfifo p; exec 3<>p
        for signal in INT QUIT; do
            cat v3 >&3
            perl -e '$p = fork; alarm 60; $SIG{'$signal'} = DEFAULT; exec @ARGV if !$p;
                select undef, undef, undef, 0.05 until -s "err" && <d/.dumpsig-*>;
                kill '$signal' => $p; waitpid $p, 0; print $? & 127' dumpsig strip --progress -o d/out - <&3 2>err
            cat err >&2; rm err; done; ls -A d)sh");
    EXPECT_EQ(interrupted.out, "23");
    EXPECT_TRUE(matches(interrupted.err, "\r* KiB, *\r\x1b[K\r* KiB, *\r\x1b[K")) << interrupted.err;
}

} // namespace
