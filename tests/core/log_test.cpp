// The log keeps what is written before a program's sink exists, when the
// program asks it to: a store set aside while the game starts was reported
// to no one.
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class KeptLines : public ::testing::Test {
 protected:
  KeptLines() { eng::Log::keep_until_sink(); }
  ~KeptLines() override { eng::Log::keep_until_sink(false); }
};

TEST_F(KeptLines, WarningsAndErrorsBeforeTheFirstSinkReachItFirstAndOnce) {
  eng::Log::warning("store {} set aside", "prefs.sqlite3");
  eng::Log::info("not kept: nobody asked for info lines");
  eng::Log::error("second");
  eng::CaptureSink first, second;
  {
    eng::ScopedLogSink a(first);
    eng::Log::warning("after");
    eng::ScopedLogSink b(second);
  }
  ASSERT_EQ(first.lines().size(), 3u);
  EXPECT_EQ(first.lines()[0].text, "store prefs.sqlite3 set aside");
  EXPECT_EQ(first.lines()[0].level, eng::LogLevel::Warning);
  EXPECT_EQ(first.lines()[1].text, "second");
  EXPECT_EQ(first.lines()[2].text, "after");
  EXPECT_TRUE(second.lines().empty());
  // Without a sink again, lines are kept again for the next one.
  eng::Log::error("later");
  eng::CaptureSink third;
  eng::ScopedLogSink c(third);
  ASSERT_EQ(third.lines().size(), 1u);
  EXPECT_EQ(third.lines()[0].text, "later");
}

TEST_F(KeptLines, TheKeptLinesAreBoundedAndTheRestCounted) {
  for (std::size_t i = 0; i < eng::Log::kMaxKept + 5; ++i) eng::Log::error("line {}", i);
  eng::CaptureSink sink;
  eng::ScopedLogSink guard(sink);
  ASSERT_EQ(sink.lines().size(), eng::Log::kMaxKept + 1);
  EXPECT_EQ(sink.lines().front().text, "line 0");
  EXPECT_EQ(sink.lines().back().text, "5 more lines written before the log had a sink were not kept");
}

TEST(Log, KeepsNothingUnlessAsked) {
  eng::Log::error("dropped");
  eng::CaptureSink sink;
  eng::ScopedLogSink guard(sink);
  EXPECT_TRUE(sink.lines().empty());
}

}  // namespace
