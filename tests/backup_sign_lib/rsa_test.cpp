#include "backup_sign_lib/openssl_ptr.h"
#include "backup_sign_lib/rsa_keys.h"
#include "backup_sign_lib/rsa_signature.h"
#include "backup_sign_lib/sign_errors.h"
#include "tests/backup_sign_lib/openssl_command.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace brask;
using test_support::openssl;
using test_support::readFile;

/// A new pair, also as files for the openssl command.
class Rsa : public testing::Test {
protected:
    Digest digestOf(const std::string& data) const {
        Digest digest;
        digest.update(data.data(), data.size());
        return digest;
    }

    /// The signature that openssl makes of `data`, in its base64.
    std::string opensslSignature(const std::string& data) const {
        dir.write("data", data);
        return openssl("dgst -sha1 -sign " + privatePath + " " + dir.path("data") + " | " +
                       OPENSSL_EXECUTABLE + " base64");
    }

    static std::string withoutLineFeeds(std::string text) {
        std::erase(text, '\n');
        return text;
    }

    test_support::TempDir dir;
    const std::pair<std::string, std::string> keys = generateServerKeypair();
    const std::string privatePath = dir.write("private.pem", keys.first);
    const std::string publicPath = dir.write("public.pem", keys.second);
};

TEST_F(Rsa, MakesPairsOfPkcs1PemThatOpensslReadsAndWritesTheSame) {
    EXPECT_EQ(openssl("rsa -traditional -in " + privatePath + ""), keys.first);
    EXPECT_EQ(openssl("rsa -RSAPublicKey_out -in " + privatePath + ""), keys.second);
    EXPECT_THAT(openssl("rsa -noout -text -in " + privatePath),
                testing::AllOf(testing::HasSubstr("1024 bit"), testing::HasSubstr("65537 (0x10001)")));
    EXPECT_NE(generateServerKeypair().first, keys.first);
}

TEST_F(Rsa, SignsAsOpensslDoesInLinesOf71) {
    const std::string signature = countSignature(digestOf("some dump"), keys.first);
    EXPECT_EQ(withoutLineFeeds(signature), withoutLineFeeds(opensslSignature("some dump")));
    EXPECT_EQ(signature.size(), 174U);
    EXPECT_EQ(signature.find('\n'), 71U);
    EXPECT_EQ(signature.find('\n', 72), 143U);
}

TEST_F(Rsa, VerifiesWhatOpensslSignedWithAPublicKeyOfEitherForm) {
    const std::string signature = opensslSignature("some dump");
    const std::string otherForm = openssl("rsa -RSAPublicKey_in -pubout -in " + publicPath + "");
    ASSERT_NE(otherForm.find("BEGIN PUBLIC KEY"), std::string::npos);
    for (const std::string& key : {keys.second, otherForm, "\ncomment\n" + keys.second}) {
        EXPECT_EQ(verifySignature(digestOf("some dump"), signature, key), 1) << key;
        EXPECT_EQ(verifySignature(digestOf("same dump"), signature, key), 0) << key;
    }
    EXPECT_EQ(verifySignature(digestOf("some dump"), signature, generateServerKeypair().second), 0);
}

TEST_F(Rsa, TakesThePublicKeyApartIntoBase64OfHexadecimalDigits) {
    std::string modulus;
    std::string exponent;
    composePublickey(keys.second, modulus, exponent);
    EXPECT_EQ(exponent, "MTAwMDE=");
    EXPECT_EQ(modulus.size(), 344U + 4U);
    dir.write("modulus", withoutLineFeeds(modulus));
    EXPECT_EQ("Modulus=" + openssl("base64 -d -A -in " + dir.path("modulus")) + "\n",
              openssl("rsa -noout -modulus -in " + privatePath));
}

TEST_F(Rsa, KeyTextsEndAtTheirFirstNul) {
    const std::string nul(1, '\0');
    EXPECT_NE(RsaPtr(readPrivateKey(keys.first + nul + "junk")), nullptr);
    EXPECT_EQ(RsaPtr(readPrivateKey(nul + keys.first)), nullptr);
    EXPECT_EQ(RsaPtr(readPublicKey(nul + keys.second)), nullptr);
}

TEST_F(Rsa, UnusableKeysAndTextsAreNamed) {
    const Digest digest;
    std::string modulus;
    std::string exponent;
    const auto textOf = [](const auto& action) -> std::string {
        try {
            action();
        } catch (const Error<&SignError>& e) {
            return std::string("sign: ") + e.GetText();
        } catch (const Error<&VerifyError>& e) {
            return std::string("verify: ") + e.GetText();
        }
        return "nothing raised";
    };
    EXPECT_EQ(textOf([&] { countSignature(digest, ""); }), "sign: Can't initialize RSA private key");
    EXPECT_EQ(textOf([&] { countSignature(digest, keys.second); }), "sign: Can't initialize RSA private key");
    EXPECT_EQ(textOf([&] { composePublickey("junk", modulus, exponent); }), "sign: Cannot read public key");
    EXPECT_EQ(textOf([&] { verifySignature(digest, "QUJD", "junk"); }),
              "verify: Cannot create RSA public key instance");
    EXPECT_EQ(textOf([&] { verifySignature(digest, "*\n-", keys.second); }),
              "verify: Cannot base64 decode signature");
}

TEST_F(Rsa, AKeyTooSmallForTheDigestIsRefusedWithTheReasonOfOpenssl) {
    // 256 bits. OpenSSL reads such keys but makes none.
    const std::string smallKey =
        "-----BEGIN RSA PRIVATE KEY-----\n"
        "MIGpAgEAAiEAvb9FyWIVRTnBPd0vcG/e8cuuMYZnV/WHdXh2/+0H8zECAwEAAQIgVVjBZRGPC7Is\n"
        "r0zb17EaD9YJsRYSss5Ra09Rsag4RVkCEQDZVE2nieUFe6NYQLn1NpBHAhEA34KO6+BOpS8v5N8F\n"
        "W0XUxwIQByw8H+JyN5scCgag3JH/cwIQN3GKhIaK27z903djO8XxxwIQObqRljn6dThdk5UupOfx\n"
        "sg==\n"
        "-----END RSA PRIVATE KEY-----\n";
    try {
        countSignature(Digest(), smallKey);
        FAIL();
    } catch (const Error<&SignError>& e) {
        EXPECT_THAT(e.GetText(), testing::MatchesRegex("Can't sign dump. error:.*too big for rsa key\n"));
    }
}

} // namespace
