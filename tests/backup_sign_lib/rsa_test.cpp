#include "backup_sign_lib/rsa_keys.h"
#include "backup_sign_lib/rsa_signature.h"
#include "backup_sign_lib/sign_errors.h"
#include "tests/backup_sign_lib/openssl_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// That a signature and the parts of a public key are what openssl makes them is seen in the signature
// document.

namespace {

using namespace brask;
using test_support::openssl;
using test_support::thrownText;

Digest digestOf(const std::string& data) {
    Digest digest;
    digest.update(data.data(), data.size());
    return digest;
}

TEST(Rsa, MakesPairsOfPkcs1PemThatOpensslReadsAndWritesTheSame) {
    const test_support::TempDir dir;
    const auto [privateKey, publicKey] = generateServerKeypair();
    const std::string read = " -in " + dir.write("key", privateKey);
    EXPECT_EQ(openssl("rsa -traditional" + read), privateKey);
    EXPECT_EQ(openssl("rsa -RSAPublicKey_out" + read), publicKey);
    EXPECT_THAT(openssl("rsa -noout -text" + read),
                testing::AllOf(testing::HasSubstr("1024 bit"), testing::HasSubstr("65537 (0x10001)")));
    EXPECT_NE(generateServerKeypair().first, privateKey);
}

TEST(Rsa, VerifiesWhatOpensslSignedWithAPublicKeyOfEitherForm) {
    const test_support::TempDir dir;
    const auto [privateKey, publicKey] = generateServerKeypair();
    const std::string key = dir.write("key", privateKey);
    const std::string signature = openssl("dgst -sha1 -sign " + key + " " + dir.write("data", "some dump") +
                                          " | " OPENSSL_EXECUTABLE " base64");
    const std::string otherForm = openssl("rsa -pubout -in " + key);
    ASSERT_NE(otherForm.find("BEGIN PUBLIC KEY"), std::string::npos);
    for (const std::string& pem : {publicKey, otherForm, "\ncomment\n" + publicKey}) {
        EXPECT_EQ(verifySignature(digestOf("some dump"), signature, pem), 1) << pem;
        EXPECT_EQ(verifySignature(digestOf("same dump"), signature, pem), 0) << pem;
    }
}

TEST(Rsa, UnusableKeysAndTextsAreRefused) {
    EXPECT_EQ(thrownText<Error<&VerifyError>>(
                  [] { verifySignature(Digest(), "*\n-", generateServerKeypair().second); }),
              "Cannot base64 decode signature");
    std::string part;
    EXPECT_EQ(thrownText<Error<&SignError>>([&] { composePublickey("junk", part, part); }),
              "Cannot read public key");
    // 256 bits, too few for the digest. OpenSSL reads such keys but makes none.
    const std::string smallKey =
        "-----BEGIN RSA PRIVATE KEY-----\n"
        "MIGpAgEAAiEAvb9FyWIVRTnBPd0vcG/e8cuuMYZnV/WHdXh2/+0H8zECAwEAAQIgVVjBZRGPC7Is\n"
        "r0zb17EaD9YJsRYSss5Ra09Rsag4RVkCEQDZVE2nieUFe6NYQLn1NpBHAhEA34KO6+BOpS8v5N8F\n"
        "W0XUxwIQByw8H+JyN5scCgag3JH/cwIQN3GKhIaK27z903djO8XxxwIQObqRljn6dThdk5UupOfx\n"
        "sg==\n"
        "-----END RSA PRIVATE KEY-----\n";
    EXPECT_THAT(thrownText<Error<&SignError>>([&] { countSignature(Digest(), smallKey); }),
                testing::MatchesRegex("Can't sign dump. error:.*too big for rsa key\n"));
}

} // namespace
