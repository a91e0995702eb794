#include "kc_blockwriter.h"

#include "kl_threads.h"

#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Blocks made ahead of the one being written: enough to keep both threads
// busy while one writes, few enough to hold little memory.
constexpr qsizetype kAhead = 4;

class OrderedBlocks
{
public:
    OrderedBlocks(qsizetype count, const std::function<void(qsizetype, ByteBuffer &)> &make, ByteSink &sink)
        : m_count(count), m_make(make), m_sink(sink)
    {
    }

    void run()
    {
        // The second thread only pays off when there is more than one block.
        // Where none can be had, this one makes them all, and the helper's
        // turn then finds nothing left to do.
        std::future<void> helper;
        if (m_count > 1)
            helper = runAside([this] { work(); });
        work();
        if (helper.valid())
            helper.get();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    using Buffer = std::unique_ptr<ByteBuffer>;

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock,
                           [this] { return m_failure || m_claimed == m_count || m_claimed < m_written + kAhead; });
            if (m_failure || m_claimed == m_count)
                return;
            const qsizetype block = m_claimed++;
            Buffer buffer = spareBuffer();
            lock.unlock();
            if (!attempt(lock, [&] { m_make(block, *buffer); }))
                return;
            m_made.emplace(block, std::move(buffer));
            if (!writeDueBlocks(lock))
                return;
        }
    }

    // Writes the blocks that are due, in order, unless the other thread is
    // at it already; the lock is held on entry and on return.
    bool writeDueBlocks(std::unique_lock<std::mutex> &lock)
    {
        while (!m_writing && !m_made.empty() && m_made.begin()->first == m_written) {
            Buffer buffer = std::move(m_made.begin()->second);
            m_made.erase(m_made.begin());
            m_writing = true;
            lock.unlock();
            if (!attempt(lock, [&] { m_sink.write(buffer->bytes()); }))
                return false;
            m_writing = false;
            ++m_written;
            buffer->clear();
            m_spare.push_back(std::move(buffer));
            m_changed.notify_all();
        }
        return true;
    }

    // Runs step unlocked and locks again; false when it or the other thread
    // failed, with the failure kept for run().
    template <typename Step>
    bool attempt(std::unique_lock<std::mutex> &lock, Step &&step)
    {
        std::exception_ptr failure;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure) {
            m_failure = failure;
            m_changed.notify_all();
        }
        return !m_failure;
    }

    Buffer spareBuffer()
    {
        if (m_spare.empty())
            return std::make_unique<ByteBuffer>();
        Buffer buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }

    const qsizetype m_count;
    const std::function<void(qsizetype, ByteBuffer &)> &m_make;
    ByteSink &m_sink;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_claimed = 0;  // blocks handed to a thread
    qsizetype m_written = 0;  // blocks written
    bool m_writing = false;
    std::map<qsizetype, Buffer> m_made;  // made, waiting for their turn
    std::vector<Buffer> m_spare;
    std::exception_ptr m_failure;
};

}  // namespace

void writeBlocksInOrder(qsizetype count, const std::function<void(qsizetype, ByteBuffer &)> &make, ByteSink &sink)
{
    // A short list is one block: nothing to hand over or to keep in order.
    if (count == 1) {
        ByteBuffer buffer;
        make(0, buffer);
        sink.write(buffer.bytes());
        return;
    }
    OrderedBlocks(count, make, sink).run();
}
