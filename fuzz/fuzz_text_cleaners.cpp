// What makes a text fit for a log, a line, a shell or a regular expression does it for any text, and where it
// has an inverse, nothing is lost.

#include "backup_sign_lib/rsa_keys.h"
#include "commons/text/text_utils.h"
#include "dumpsig/output.h"
#include "fuzz/fuzz.h"
#include "lib/process/lib/shell_escape.h"

#include <algorithm>

namespace {

constexpr const char* kSecret = "MIICXAIBAAKBgQC7";

void checkUtf8(const std::string& text) {
    const std::string repaired = dumpsig::toUtf8(text);
    fuzz::require(repaired.size() <= 3 * text.size(), "a replacement has three bytes");
    fuzz::require(dumpsig::toUtf8(repaired) == repaired, "what is repaired is UTF-8");
    fuzz::require(brask::SanitizeUtf8(repaired) == repaired, "UTF-8 is left alone");
    const std::string sanitized = brask::SanitizeUtf8(text);
    // The system's converter knows the form of old, with characters beyond U+10FFFF.
    const bool isOld =
        std::any_of(sanitized.begin(), sanitized.end(), [](unsigned char c) { return c >= 0xF4; });
    fuzz::require(isOld || dumpsig::toUtf8(sanitized) == sanitized, "what is sanitized is UTF-8");
    fuzz::require(sanitized.size() <= text.size(), "sanitizing adds nothing");
}

void checkLines(const std::string& text) {
    const std::string line = dumpsig::oneLine(text);
    fuzz::require(dumpsig::oneLine(line) == line, "one line is one line");
    fuzz::require(std::none_of(line.begin(), line.end(),
                               [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }),
                  "no control character is left");
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    const std::string first = brask::truncateLines(text);
    const auto ends = std::count(lines.begin(), lines.end(), '\n');
    fuzz::require(std::count(first.begin(), first.end(), '\n') == std::min<long>(ends, 30),
                  "30 lines, and one");
    fuzz::require(ends < 30 ? first == lines : lines.starts_with(first.substr(0, first.rfind('\n'))),
                  "the first lines are kept");
}

/// `text` without each `escape` in front of a character.
std::string unescaped(std::string_view text, char escape) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        i += text[i] == escape && i + 1 < text.size() ? 1 : 0;
        plain += text[i];
    }
    return plain;
}

/// What a shell makes of words in which only line feeds are quoted.
std::string readByShell(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i).starts_with("'\n'")) {
            plain += '\n';
            i += 2;
        } else {
            fuzz::require(text[i] != '\n' && text[i] != '\'' && text[i] != ';',
                          "the shell sees nothing special");
            i += text[i] == '\\' ? 1 : 0;
            plain += text[i];
        }
    }
    return plain;
}

void checkEscapes(const std::string& text) {
    fuzz::require(unescaped(brask::escapeRegex(text), '\\') == text, "a regular expression is read back");
    fuzz::require(readByShell(brask::escapeForShell(text)) == text, "the shell reads it back");
    const char* const word = text.c_str(); // which ends at the first NUL
    fuzz::require(brask::isSafeWord(word) == (brask::escapeForShell(word) == word),
                  "what is safe needs no escape");
    std::string quoted = brask::shellQuote(text);
    fuzz::require(quoted.starts_with('\'') && quoted.ends_with('\''), "quotes enclose it");
    std::string inside = quoted.substr(1, quoted.size() - 2);
    for (std::size_t at = 0; (at = inside.find("'\\''", at)) != std::string::npos; ++at) {
        inside.replace(at, 4, "'");
    }
    fuzz::require(inside == text, "nothing but quotes is changed");
}

void checkPrivateKeys(std::string_view text, std::size_t place) {
    const std::string before(text.substr(0, place));
    const std::string key = std::string("-----BEGIN RSA PRIVATE KEY-----\n") + kSecret + "\n";
    for (const char* end : {"-----END RSA PRIVATE KEY-----\n", ""}) {
        const std::string clean =
            brask::withoutPrivateKeys(before + key + end + std::string(text.substr(place)));
        fuzz::require(clean.find(kSecret) == std::string::npos ||
                          text.find(kSecret) != std::string_view::npos,
                      "no part of a private key is left");
    }
    fuzz::require(text.find("PRIVATE KEY") != std::string_view::npos ||
                      brask::withoutPrivateKeys(std::string(text)) == text,
                  "what holds no private key is left alone");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const unsigned choice = input.byte();
    const std::string text(input.rest());
    switch (choice % 4) {
    case 0:
        checkUtf8(text);
        break;
    case 1:
        checkLines(text);
        break;
    case 2:
        checkEscapes(text);
        break;
    default:
        checkPrivateKeys(text, choice / 4 % (text.size() + 1));
    }
    return 0;
}
