// The scene JSON reader: the same documents as the general library reads,
// and malformed text reported with its line and column.
#include "engine/scene/fault.hpp"

#include <gtest/gtest.h>

namespace {

using eng::Json;

// Reads each document with both readers and compares the results, so the general library sets what
// is right.
TEST(JsonReader, ReadsWhatTheGeneralReaderReads) {
  // The row of numbers reaches the edges of 64 bits: 18446744073709551615 is the largest unsigned
  // value, -9223372036854775808 the smallest signed one, and the last number is one past the
  // unsigned limit, where both readers must fall back to the same kind.
  const char* docs[] = {
      "{}",
      "[]",
      " {\"a\": 1, \"b\": [true, false, null], \"c\": {\"d\": \"e\"}} ",
      "[0, -0, 12, -7, 1.5, -2.25e3, 1E-2, 18446744073709551615, -9223372036854775808, 18446744073709551616]",
      R"(["plain", "quote \" backslash \\ slash \/", "\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", ""])",
      "{\"order\": 1, \"keeps\": 2, \"keys\": 3, \"as\": 4, \"written\": 5}",
      "\"just a string\"",
      "3",
      "[[[[[[[[[[1]]]]]]]]]]",
  };
  for (const char* d : docs) {
    SCOPED_TRACE(d);
    eng::SceneReport report;
    std::optional<Json> mine = eng::parse_json(d, "t.json", report);
    ASSERT_TRUE(mine) << report.to_string();
    Json general = Json::parse(d);
    // The printed text is compared as well because equality between numbers ignores their kind: 5
    // equals 5.0 but prints differently.
    EXPECT_EQ(mine->dump(), general.dump());
    EXPECT_EQ(*mine, general);
  }
  // Integer kinds match too: what reads as an integer stays one.
  eng::SceneReport report;
  Json j = *eng::parse_json("[5, -5, 5.0]", "t.json", report);
  // The plain integer check also accepts unsigned values, so 5 needs the narrower one to show its
  // kind.
  EXPECT_TRUE(j[0].is_number_unsigned());
  EXPECT_TRUE(j[1].is_number_integer());
  EXPECT_TRUE(j[2].is_number_float());
}

TEST(JsonReader, MalformedTextIsReportedWithLineAndColumn) {
  struct Case {
    const char* text;
    const char* report;
  };
  // Lines and columns count from 1 and name the place where reading could not go on. In "[1, 2,]"
  // that is the bracket in column 7; for a repeated key it is the opening quote of the second one;
  // for text that stops early it is one past the last character, so "[\"open" gives 7. A leading
  // zero ends the number, which is why "[01]" complains about the 1.
  const Case cases[] = {
      {"", "t.json:1:1: malformed JSON: unexpected end of input; expected a value\n"},
      {"{\"a\": 1,\n \"a\": 2}", "t.json:2:2: malformed JSON: duplicate key \"a\"\n"},
      {"[1, 2,]", "t.json:1:7: malformed JSON: unexpected ']'; expected a value\n"},
      {"[1 2]", "t.json:1:4: malformed JSON: unexpected '2'; expected ',' or ']'\n"},
      {"{\"a\" 1}", "t.json:1:6: malformed JSON: unexpected '1'; expected ':' after a key\n"},
      {"{\"a\": 1}\n}", "t.json:2:1: malformed JSON: unexpected '}' after the end of the document\n"},
      {"[\"tab\there\"]", "t.json:1:6: malformed JSON: control character 0x09 inside a string (write it as an escape)\n"},
      {"[\"\\q\"]", "t.json:1:4: malformed JSON: bad escape '\\q' in a string\n"},
      {"[\"open", "t.json:1:7: malformed JSON: unexpected end of input inside a string\n"},
      {"[01]", "t.json:1:3: malformed JSON: unexpected '1'; expected ',' or ']'\n"},
      {"[1.]", "t.json:1:4: malformed JSON: expected a digit after the decimal point\n"},
      {"[tru]", "t.json:1:2: malformed JSON: unexpected 't'; expected a value\n"},
      {"// comment\n{}", "t.json:1:1: malformed JSON: unexpected '/'; expected a value\n"},
      {"[\"\\ud800\"]", "t.json:1:9: malformed JSON: a high surrogate must be followed by a low one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::SceneReport report;
    EXPECT_FALSE(eng::parse_json(c.text, "t.json", report));
    // The whole report is compared, so a second fault after the first would fail the case too.
    EXPECT_EQ(report.to_string(), c.report);
  }
}

// A string with bytes that are not UTF-8 was kept, and the first fault
// message that quoted it (the library's dump) threw: checking such a scene
// ended the program. Text is UTF-8 or a fault at the byte.
TEST(JsonReader, TextThatIsNotUtf8IsAFaultAtItsFirstBadByte) {
  struct Case {
    const char* text;
    const char* report;
  };
  // A broken sequence is reported at its lead byte, even when a later byte makes it wrong: in the
  // surrogate case the column is 4, where 0xED stands, not 5. Bytes before it are counted from the
  // start of the line, so the 0xFF after {"na is in column 5.
  const Case cases[] = {
      {"{\"na\xff\xffme\": 1}", "t.json:1:5: malformed JSON: invalid UTF-8 byte 0xFF in a string (scene files are UTF-8 text)\n"},
      {"[\"\x80\"]", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0x80 in a string (scene files are UTF-8 text)\n"},
      {"[\"\xc0\xaf\"]", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0xC0 in a string (scene files are UTF-8 text)\n"},      // overlong '/'
      {"[\"\xe0\x80\xaf\"]", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0xE0 in a string (scene files are UTF-8 text)\n"},  // overlong
      {"[\"a\xed\xa0\x80\"]", "t.json:1:4: malformed JSON: invalid UTF-8 byte 0xED in a string (scene files are UTF-8 text)\n"}, // surrogate
      {"[\"\xf4\x90\x80\x80\"]", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0xF4 in a string (scene files are UTF-8 text)\n"}, // > U+10FFFF
      {"[\"\xe4\xb8\"]", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0xE4 in a string (scene files are UTF-8 text)\n"},      // cut short
      {"[\"\xe4\xb8", "t.json:1:3: malformed JSON: invalid UTF-8 byte 0xE4 in a string (scene files are UTF-8 text)\n"},          // at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::SceneReport report;
    EXPECT_FALSE(eng::parse_json(c.text, "t.json", report));
    EXPECT_EQ(report.to_string(), c.report);
  }
  // Well-formed text of every length reads as the general reader reads it,
  // and prints back.
  const char* good = "{\"caf\xc3\xa9\": [\"\xe4\xb8\xad\", \"\xf0\x9f\x98\x80\", \"\xef\xbf\xbd\xf4\x8f\xbf\xbf\"]}";
  eng::SceneReport report;
  std::optional<Json> mine = eng::parse_json(good, "t.json", report);
  // Stops the test here on failure, since the lines below dereference the result.
  ASSERT_TRUE(mine) << report.to_string();
  EXPECT_EQ(*mine, Json::parse(good));
  EXPECT_EQ(mine->dump(), Json::parse(good).dump());
}

TEST(JsonReader, DeepNestingIsRefusedRatherThanOverflowingTheStack) {
  // The brackets are never closed, so the depth limit has to stop the reader before it meets the
  // end of the input, which would give a different message. Ten levels are accepted in the first
  // test.
  std::string deep(100000, '[');
  eng::SceneReport report;
  EXPECT_FALSE(eng::parse_json(deep, "t.json", report));
  // Compares the bare message, without the file, line and column that the full report puts in
  // front, so the exact depth limit can change without touching this test.
  EXPECT_EQ(report.faults.at(0).message, "malformed JSON: nested too deeply");
}

}  // namespace
