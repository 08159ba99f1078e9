/*
 * Exercises the file-backed queue that holds event lines until they have been sent. Lines are
 * appended to one file, peek copies out a batch without removing it, and acknowledge moves a
 * cursor kept in a second file past that batch. The tests reopen a folder, or write both files by
 * hand, to imitate a process that stopped at an awkward moment.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../res/HttpPeerTestSupport.h"
#include "platform/AnalyticsQueue.h"

using namespace hearth;
using hearth::testing::http::readFile;
using hearth::testing::http::TempFolder;
using hearth::testing::http::writeFile;
using platform::AnalyticsQueue;

TEST(AnalyticsQueueTest, HandsOutUnsentLinesInOrderAndKeepsTheCursorAcrossAReopen) {
    TempFolder dir;
    {
        AnalyticsQueue q(dir.path() / "analytics");
        for (int i = 1; i <= 5; ++i) q.append("{\"n\":" + std::to_string(i) + "}");
        AnalyticsQueue::Batch first = q.peek(2, 1 << 20);
        EXPECT_EQ(first.lines, "{\"n\":1}\n{\"n\":2}\n");
        EXPECT_EQ(first.count, 2u);
        // Until this call the two lines stay queued; peek by itself moves nothing. The batch's end
        // tells the queue how far to advance.
        q.acknowledge(first.end);
        EXPECT_FALSE(q.empty());
    }
    // The restart: a new queue on the same folder starts after what was accepted.
    AnalyticsQueue q(dir.path() / "analytics");
    AnalyticsQueue::Batch rest = q.peek(10, 1 << 20);
    EXPECT_EQ(rest.lines, "{\"n\":3}\n{\"n\":4}\n{\"n\":5}\n");
    q.acknowledge(rest.end);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.size(), 0u) << "everything accepted: the file is emptied";
    // The cursor must go back to 0 together with the emptied file, or the line appended next would
    // lie before it and be skipped.
    EXPECT_EQ(readFile(q.cursorFile()), "0\n");
    q.append("{\"n\":6}");
    EXPECT_EQ(q.peek(10, 1 << 20).lines, "{\"n\":6}\n");
}

TEST(AnalyticsQueueTest, BatchesStopAtTheByteLimitButAlwaysTakeOneLine) {
    TempFolder dir;
    AnalyticsQueue q(dir.path());
    q.append(std::string(100, 'a'));
    q.append(std::string(10, 'b'));
    AnalyticsQueue::Batch one = q.peek(10, 50);
    EXPECT_EQ(one.count, 1u) << "a first line longer than the limit still goes, alone";
    // The end counts the newline too: 100 characters + 1 = 101, although the byte limit given was
    // 50.
    EXPECT_EQ(one.end, 101u);
    q.acknowledge(one.end);
    EXPECT_EQ(q.peek(10, 50).lines, std::string(10, 'b') + "\n");
}

TEST(AnalyticsQueueTest, ALineCutShortByACrashIsHeldBackAndTheNextLineStartsOnItsOwn) {
    TempFolder dir;
    writeFile(dir.path() / "events.jsonl", "{\"n\":1}\n{\"n\":");
    AnalyticsQueue q(dir.path());
    EXPECT_EQ(q.peek(10, 1 << 20).lines, "{\"n\":1}\n") << "the unfinished line is not handed out";
    // The append first closes the torn piece with a newline, so the new event is not glued to it.
    // The piece then counts as a line of its own, which makes three below.
    q.append("{\"n\":2}");
    EXPECT_EQ(readFile(q.eventsFile()), "{\"n\":1}\n{\"n\":\n{\"n\":2}\n");
    EXPECT_EQ(q.peek(10, 1 << 20).count, 3u);
}

TEST(AnalyticsQueueTest, ACursorBeyondTheFileMeansTheEmptyingWasCutShort) {
    TempFolder dir;
    // The file was emptied after everything had been sent; the process died before the cursor was reset.
    writeFile(dir.path() / "events.jsonl", "");
    writeFile(dir.path() / "events.sent", "120\n");
    AnalyticsQueue q(dir.path());
    // The stored 120 lies past a file of 0 bytes, so the queue starts from 0 instead.
    EXPECT_EQ(q.sentOffset(), 0u);
    q.append("{\"n\":1}");
    EXPECT_EQ(q.peek(10, 1 << 20).lines, "{\"n\":1}\n") << "a new line after the restart is not skipped";
}

TEST(AnalyticsQueueTest, AFullFileRefusesTheLineAndKeepsWhatItHas) {
    TempFolder dir;
    // Each line takes 10 characters + 1 newline = 11 bytes. One fits within 20, a second would
    // make 22 and is refused whole.
    AnalyticsQueue q(dir.path(), 20);
    q.append("0123456789");
    try {
        q.append("0123456789");
        FAIL() << "the second line passes the limit";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("limit of 20 bytes"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("events.jsonl"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(q.eventsFile()), "0123456789\n");
    q.acknowledge(q.peek(10, 100).end);
    EXPECT_NO_THROW(q.append("0123456789")) << "once sent, there is room again";
}
