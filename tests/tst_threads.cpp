// Work on a second core: the two halves and the blocks written in order,
// with a second thread and on a system that refuses one, and work that
// fails on either side.

#include "kc_blockwriter.h"
#include "kc_twohalves.h"
#include "kvseams.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Range = std::pair<std::size_t, std::size_t>;

// Records what the sink is given; fails at the write of the given block.
class BlockSink : public ByteSink
{
public:
    // The default of -1 never equals a block count, so the sink then never fails.
    explicit BlockSink(int failAt = -1) : m_failAt(failAt) {}
    void write(QByteArrayView bytes) override
    {
        // The number of blocks recorded is the index of the one being written: with failAt 4 the
        // fifth write throws after blocks 0 to 3.
        if (int(m_blocks.size()) == m_failAt)
            throw std::runtime_error("sink");
        // fromLatin1 turns each byte into one character, so block numbers compare as plain
        // strings.
        m_blocks.append(QString::fromLatin1(bytes));
    }
    const QStringList &blocks() const { return m_blocks; }

private:
    int m_failAt;
    QStringList m_blocks;
};

// numbered(3) gives "0", "1", "2", the blocks a sink holds after writing three blocks in order.
QStringList numbered(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::number(i));
    return out;
}

}  // namespace

class TestThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runAsideFallsBackToTheCaller_data();
    void runAsideFallsBackToTheCaller();
    void twoHalvesCoverEveryItemOnce_data();
    void twoHalvesCoverEveryItemOnce();
    void twoHalvesPassOnAFailureAfterBothEnded_data();
    void twoHalvesPassOnAFailureAfterBothEnded();
    void blocksAreWrittenInOrder_data();
    void blocksAreWrittenInOrder();
    void aBlockMadeAheadWaitsForItsTurn();
    void aFailureStopsTheBlocks_data();
    void aFailureStopsTheBlocks();
};

void TestThreads::runAsideFallsBackToTheCaller_data()
{
    QTest::addColumn<bool>("threads");
    QTest::addRow("a second thread") << true;
    QTest::addRow("no thread to be had") << false;
}

// The guard lives for the whole slot, so runAside is tried both with a second thread and without
// one.
void TestThreads::runAsideFallsBackToTheCaller()
{
    QFETCH(bool, threads);
    const kvtest::NoSecondThreads refused(!threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::future<std::thread::id> aside = runAside([] { return std::this_thread::get_id(); });
    // The work reports a thread other than the caller only in the row where a thread can be had.
    QCOMPARE(aside.get() != caller, threads);
    std::future<void> failing = runAside([] { throw std::runtime_error("aside"); });
    // An exception thrown by the work comes out of get() in either row.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.get());
}

void TestThreads::twoHalvesCoverEveryItemOnce_data()
{
    // minimum is passed to inTwoHalves with the count; firstHalf is the range the first half must
    // get.
    QTest::addColumn<std::size_t>("count");
    QTest::addColumn<std::size_t>("minimum");
    QTest::addColumn<Range>("firstHalf");
    for (const bool threads : {true, false}) {
        const char *how = threads ? "" : ", no thread";
        QTest::addRow("nothing%s", how) << std::size_t(0) << std::size_t(10) << Range(0, 0);
        QTest::addRow("one item%s", how) << std::size_t(1) << std::size_t(10) << Range(0, 1);
        QTest::addRow("one item, split from one%s", how) << std::size_t(1) << std::size_t(1) << Range(0, 0);
        // Below the minimum the first half takes all nine items and the second gets none.
        QTest::addRow("below the minimum%s", how) << std::size_t(9) << std::size_t(10) << Range(0, 9);
        QTest::addRow("at the minimum%s", how) << std::size_t(10) << std::size_t(10) << Range(0, 5);
        // Eleven items split at 11 / 2 = 5: the first half gets 0 to 5 and the second 5 to 11.
        QTest::addRow("an odd count%s", how) << std::size_t(11) << std::size_t(10) << Range(0, 5);
    }
}

void TestThreads::twoHalvesCoverEveryItemOnce()
{
    QFETCH(std::size_t, count);
    QFETCH(std::size_t, minimum);
    QFETCH(Range, firstHalf);
    // The rows whose tag ends in "no thread" run without a second thread.
    const kvtest::NoSecondThreads refused(QByteArrayView(QTest::currentDataTag()).endsWith("no thread"));
    // Atomic counters, since the two halves may run on two threads at once.
    std::vector<std::atomic<int>> visits(count);
    const auto [first, second] = inTwoHalves(
        count,
        [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                ++visits[i];
            return Range(from, to);
        },
        minimum);
    // The second half starts where the first ends and runs to count, so together they cover every
    // index.
    QCOMPARE(first, firstHalf);
    QCOMPARE(second, Range(firstHalf.second, count));
    // Each item is visited exactly once, none twice and none left out.
    for (std::size_t i = 0; i < count; ++i)
        QCOMPARE(visits[i].load(), 1);
}

void TestThreads::twoHalvesPassOnAFailureAfterBothEnded_data()
{
    QTest::addColumn<bool>("threads");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<bool>("secondFails");
    for (const bool threads : {true, false}) {
        const char *how = threads ? "" : ", no thread";
        QTest::addRow("the first half fails%s", how) << threads << true << false;
        QTest::addRow("the second half fails%s", how) << threads << false << true;
        QTest::addRow("both fail%s", how) << threads << true << true;
    }
}

void TestThreads::twoHalvesPassOnAFailureAfterBothEnded()
{
    QFETCH(bool, threads);
    QFETCH(bool, firstFails);
    QFETCH(bool, secondFails);
    const kvtest::NoSecondThreads refused(!threads);
    // A second half on its own thread is still at work when the first one
    // fails: it goes on until the first is on its way out.
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex and waited on through changed.
    bool firstFailing = false;
    // Atomic, because the second half may set it on its own thread.
    std::atomic<bool> secondEnded = false;
    // The first half is told apart by starting at item 0.
    const auto work = [&](std::size_t from, std::size_t) {
        if (from == 0) {
            if (firstFails) {
                // The flag is set and waiters are woken before the throw, so a second half waiting
                // for it can go on.
                const std::lock_guard lock(mutex);
                firstFailing = true;
                changed.notify_all();
                throw std::runtime_error("first");
            }
            return;
        }
        // Without a thread the first half has already thrown, so a failing first never reaches
        // this wait.
        if (firstFails) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return firstFailing; });
        }
        secondEnded = true;
        if (secondFails)
            throw std::runtime_error("second");
    };
    try {
        inTwoHalves(100, work, 10);
        QFAIL("no failure reached the caller");
    } catch (const std::runtime_error &e) {
        // The first half's failure wins; without a thread the second half
        // then never runs.
        QCOMPARE(QByteArrayView(e.what()), firstFails ? "first" : "second");
        // With a thread the second half reaches its end before the failure is passed on; without
        // one it runs only when the first does not fail.
        QCOMPARE(secondEnded.load(), threads || !firstFails);
    }
}

void TestThreads::blocksAreWrittenInOrder_data()
{
    QTest::addColumn<int>("count");
    for (const bool threads : {true, false}) {
        const char *how = threads ? "" : ", no thread";
        for (const int count : {0, 1, 2, 9, 200})
            QTest::addRow("%d blocks%s", count, how) << count;
    }
}

void TestThreads::blocksAreWrittenInOrder()
{
    QFETCH(int, count);
    const kvtest::NoSecondThreads refused(QByteArrayView(QTest::currentDataTag()).endsWith("no thread"));
    BlockSink sink;
    // Atomic, since blocks may be made on two threads.
    std::atomic<int> made = 0;
    writeBlocksInOrder(
        count,
        [&](qsizetype block, ByteBuffer &out) {
            ++made;
            out.append(QByteArray::number(block));
        },
        sink);
    // Every block is made exactly once, and the sink gets them numbered in order.
    QCOMPARE(made.load(), count);
    QCOMPARE(sink.blocks(), numbered(count));
}

// The first block is held up until the second is made: the second must wait
// for its turn, not be written first.
void TestThreads::aBlockMadeAheadWaitsForItsTurn()
{
    std::mutex mutex;
    std::condition_variable changed;
    bool secondMade = false;
    BlockSink sink;
    // Block 0 can finish only after block 1 has been made, yet block 1 must still be written after
    // block 0.
    writeBlocksInOrder(
        3,
        [&](qsizetype block, ByteBuffer &out) {
            std::unique_lock lock(mutex);
            if (block == 0)
                changed.wait(lock, [&] { return secondMade; });
            if (block == 1) {
                secondMade = true;
                changed.notify_all();
            }
            out.append(QByteArray::number(block));
        },
        sink);
    QCOMPARE(sink.blocks(), numbered(3));
}

void TestThreads::aFailureStopsTheBlocks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("makeFailsAt");
    QTest::addColumn<int>("sinkFailsAt");
    for (const bool threads : {true, false}) {
        const char *how = threads ? "" : ", no thread";
        QTest::addRow("the only block cannot be made%s", how) << 1 << 0 << -1;
        QTest::addRow("the only block cannot be written%s", how) << 1 << -1 << 0;
        QTest::addRow("a middle block cannot be made%s", how) << 9 << 4 << -1;
        QTest::addRow("a middle block cannot be written%s", how) << 9 << -1 << 4;
        QTest::addRow("the last block cannot be made%s", how) << 9 << 8 << -1;
        QTest::addRow("the first block cannot be written%s", how) << 9 << -1 << 0;
    }
}

void TestThreads::aFailureStopsTheBlocks()
{
    QFETCH(int, count);
    QFETCH(int, makeFailsAt);
    QFETCH(int, sinkFailsAt);
    const kvtest::NoSecondThreads refused(QByteArrayView(QTest::currentDataTag()).endsWith("no thread"));
    BlockSink sink(sinkFailsAt);
    // Making fails at block makeFailsAt; the sink fails at its write of block sinkFailsAt.
    const auto make = [&](qsizetype block, ByteBuffer &out) {
        if (block == makeFailsAt)
            throw std::runtime_error("make");
        out.append(QByteArray::number(block));
    };
    // The failure from either side comes out of writeBlocksInOrder.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeBlocksInOrder(count, make, sink));
    // What was written is the file's beginning, and nothing after the block
    // that failed.
    const int failedAt = makeFailsAt >= 0 ? makeFailsAt : sinkFailsAt;
    // No block at or after the one that failed was written.
    QVERIFY(sink.blocks().size() <= failedAt);
    // What was written runs 0, 1, 2 and so on, with no gap.
    QCOMPARE(sink.blocks(), numbered(int(sink.blocks().size())));
    // When the sink fails, every block before it has been written, so exactly sinkFailsAt blocks
    // are recorded.
    if (sinkFailsAt >= 0)
        QCOMPARE(sink.blocks().size(), sinkFailsAt);
}

QTEST_GUILESS_MAIN(TestThreads)
#include "tst_threads.moc"
