// Every output's escapes over the bytes that trip escapers up. The expected texts are what the
// programs wrote before the outputs shared one escaper: a change here changes what users see.
#include "base/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "base/printable.h"

namespace kestrune {
namespace {

struct Row {
  const char* what;
  std::string bytes;
  std::string script;    // kScriptValueBytes
  std::string quoted;    // kTerminalQuoted (QuoteBytes without its quotes)
  std::string highAsIs;  // kTerminalQuotedHighAsIs (Printable without its quotes)
  std::string message;   // kTerminalMessage
  std::string line;      // kTerminalLine
  std::string json;      // kJsonString
  std::string name;      // PrintableName: the name itself, or QuoteBytes of it
};

const Row kRows[] = {
    {"plain text", "tune 1.ay", "tune 1.ay", "tune 1.ay", "tune 1.ay", "tune 1.ay", "tune 1.ay",
     "tune 1.ay", "tune 1.ay"},
    {"the empty text", "", "", "", "", "", "", "", ""},
    {"controls", std::string("\0\x01\t\n\x1B\x1F", 6), std::string("\0\x01\t\n\x1B\x1F", 6),
     R"(\x00\x01\x09\x0A\x1B\x1F)", R"(\x00\x01\x09\x0A\x1B\x1F)", R"(\x00\x01\x09\x0A\x1B\x1F)",
     R"(\x00\x01\x09\x0A\x1B\x1F)", R"(\u0000\u0001\u0009\u000A\u001B\u001F)",
     R"("\x00\x01\x09\x0A\x1B\x1F")"},
    {"DEL", "a\x7F", "a\x7F", R"(a\x7F)", R"(a\x7F)", R"(a\x7F)", R"(a\x7F)", R"(a\u007F)",
     R"("a\x7F")"},
    {"CR", "a\rb", "ab", R"(a\x0Db)", R"(a\x0Db)", R"(a\x0Db)", R"(a\x0Db)", R"(a\u000Db)",
     R"("a\x0Db")"},
    {"byte 26",
     "a\x1A"
     "b",
     "ab", R"(a\x1Ab)", R"(a\x1Ab)", R"(a\x1Ab)", R"(a\x1Ab)", R"(a\u001Ab)", R"("a\x1Ab")"},
    {"quotes and backslashes", R"(say "hi" \ )", R"(say "hi" \ )", R"(say \"hi\" \\ )",
     R"(say \"hi\" \\ )", R"(say "hi" \ )", R"(say "hi" \ )", R"(say \"hi\" \\ )",
     R"(say "hi" \ )"},
    {"a quote first", R"("a.ay)", R"("a.ay)", R"(\"a.ay)", R"(\"a.ay)", R"("a.ay)", R"("a.ay)",
     R"(\"a.ay)", R"("\"a.ay")"},
    {"Latin-1", "caf\xE9", "caf\xE9", R"(caf\xE9)", "caf\xE9", R"(caf\xE9)", "caf\xE9",
     R"(caf\u00E9)", R"("caf\xE9")"},
    {"bytes 128 and 255", "\x80\xFF", "\x80\xFF", R"(\x80\xFF)", "\x80\xFF", R"(\x80\xFF)",
     "\x80\xFF", R"(\u0080\u00FF)", R"("\x80\xFF")"},
    {"UTF-8", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", R"(\xC3\xA9t\xC3\xA9)", "\xC3\xA9t\xC3\xA9",
     R"(\xC3\xA9t\xC3\xA9)", "\xC3\xA9t\xC3\xA9", R"(\u00C3\u00A9t\u00C3\u00A9)",
     "\xC3\xA9t\xC3\xA9"},
    {"a C1 control in UTF-8",
     "\xC2\x9B"
     "1m",
     "\xC2\x9B"
     "1m",
     R"(\xC2\x9B1m)",
     "\xC2\x9B"
     "1m",
     R"(\xC2\x9B1m)",
     "\xC2\x9B"
     "1m",
     R"(\u00C2\u009B1m)", R"("\xC2\x9B1m")"},
    {"a direction override",
     "a\xE2\x80\xAE"
     "b",
     "a\xE2\x80\xAE"
     "b",
     R"(a\xE2\x80\xAEb)",
     "a\xE2\x80\xAE"
     "b",
     R"(a\xE2\x80\xAEb)",
     "a\xE2\x80\xAE"
     "b",
     R"(a\u00E2\u0080\u00AEb)", R"("a\xE2\x80\xAEb")"},
    {"a direction isolate", "\xE2\x81\xA6", "\xE2\x81\xA6", R"(\xE2\x81\xA6)", "\xE2\x81\xA6",
     R"(\xE2\x81\xA6)", "\xE2\x81\xA6", R"(\u00E2\u0081\u00A6)", R"("\xE2\x81\xA6")"},
    {"an overlong form", "\xC0\xAF", "\xC0\xAF", R"(\xC0\xAF)", "\xC0\xAF", R"(\xC0\xAF)",
     "\xC0\xAF", R"(\u00C0\u00AF)", R"("\xC0\xAF")"},
    {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80", R"(\xED\xA0\x80)", "\xED\xA0\x80",
     R"(\xED\xA0\x80)", "\xED\xA0\x80", R"(\u00ED\u00A0\u0080)", R"("\xED\xA0\x80")"},
    {"UTF-8 cut short", "\xE2\x82", "\xE2\x82", R"(\xE2\x82)", "\xE2\x82", R"(\xE2\x82)",
     "\xE2\x82", R"(\u00E2\u0082)", R"("\xE2\x82")"},
};

TEST(EscapeTest, TrickyBytesInEveryOutput) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Escaped(row.bytes, kScriptValueBytes), row.script);
    EXPECT_EQ(Escaped(row.bytes, kTerminalQuoted), row.quoted);
    EXPECT_EQ(Escaped(row.bytes, kTerminalQuotedHighAsIs), row.highAsIs);
    EXPECT_EQ(Escaped(row.bytes, kTerminalMessage), row.message);
    EXPECT_EQ(Escaped(row.bytes, kTerminalLine), row.line);
    EXPECT_EQ(Escaped(row.bytes, kJsonString), row.json);
    EXPECT_EQ(PrintableName(row.bytes), row.name);
    // The texts of reports that quote: the same escapes between quotes.
    EXPECT_EQ(QuoteBytes(row.bytes), "\"" + row.quoted + "\"");
    EXPECT_EQ(Printable(row.bytes, row.bytes.size()), "\"" + row.highAsIs + "\"");
  }
}

// Appending keeps what the output holds, for an escaped text and one copied whole.
TEST(EscapeTest, AppendsAfterWhatIsThere) {
  std::string out = "x=";
  AppendEscaped(out, "a\"b", kJsonString);
  AppendEscaped(out, "cd", kJsonString);
  AppendEscaped(out, "\r", kScriptValueBytes);
  EXPECT_EQ(out, R"(x=a\"bcd)");
}

// Every byte takes its form's length, and only the script leaves bytes out: CR and 26.
TEST(EscapeTest, EveryByteOfEveryOutput) {
  const EscapePolicy* policies[] = {&kScriptValueBytes, &kTerminalQuoted, &kTerminalQuotedHighAsIs,
                                    &kTerminalMessage,  &kTerminalLine,   &kJsonString};
  for (const EscapePolicy* policy : policies) {
    for (int value = 0; value < 256; ++value) {
      const auto byte = static_cast<unsigned char>(value);
      const std::string escaped = Escaped(std::string(1, static_cast<char>(byte)), *policy);
      SCOPED_TRACE(value);
      EXPECT_EQ(escaped.size(), policy->Length(byte));
      const bool dropped = policy == &kScriptValueBytes && (byte == '\r' || byte == 26);
      EXPECT_EQ(policy->Form(byte) == ByteForm::kDropped, dropped);
    }
  }
}

// One byte among plain ones is escaped as it is alone and a name stands as it is unless that byte
// is no printable ASCII (or a quote at its start), wherever the byte lies: the plain bytes are
// looked at eight at a time.
TEST(EscapeTest, OneByteWhereverItIs) {
  const EscapePolicy* policies[] = {&kScriptValueBytes, &kTerminalQuoted, &kTerminalQuotedHighAsIs,
                                    &kTerminalMessage,  &kTerminalLine,   &kJsonString};
  for (int value = 0; value < 256; ++value) {
    const std::string alone(1, static_cast<char>(value));
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = static_cast<char>(value);
      SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(at));
      for (const EscapePolicy* policy : policies) {
        EXPECT_EQ(Escaped(text, *policy),
                  std::string(at, 'a') + Escaped(alone, *policy) + std::string(18 - at, 'a'));
      }
      const bool printable = value >= 0x20 && value < 0x7F && !(value == '"' && at == 0);
      EXPECT_EQ(ShownAsText(text), printable);
    }
  }
}

}  // namespace
}  // namespace kestrune
