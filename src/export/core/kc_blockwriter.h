#pragma once

#include "kc_bytebuffer.h"
#include "kl_bytesink.h"

#include <functional>

// Makes the blocks 0 .. count-1 of a file and writes them to the sink in that
// order. Two threads make blocks at once, and whichever finishes the block
// due next writes it, so that making and writing overlap on two cores; only
// a few blocks are held at a time. make(block, out) appends the block's bytes
// to the empty buffer out; it runs on either thread, so it must not change
// shared state. An exception from make or from the sink stops both threads
// and reaches the caller.
void writeBlocksInOrder(qsizetype count, const std::function<void(qsizetype, ByteBuffer &)> &make, ByteSink &sink);
