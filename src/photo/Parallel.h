#pragma once
// Splits [0, n) into chunks and runs them on the calling thread and a small
// pool of its own. Chunks are handed out through a shared counter, so the
// caller never waits for a job that has not started (no deadlock when called
// from another pool's thread), and the call returns when every chunk is done.
#include <functional>

namespace PhotoParallel {

// fn(begin, end) over [0, n), at least minChunk items per chunk.
void For(int n, int minChunk, const std::function<void(int, int)>& fn);

// Number of threads work is spread over (the machine's cores).
int Threads();

// True when For() on this thread runs everything inline (one core, or a
// BackgroundScope is alive here).
bool Serial();

// While alive on a thread: that thread runs below normal priority (so the
// interface thread always gets the CPU first) and For() there runs its work
// inline (a batch already keeps every core busy with one photo each).
class BackgroundScope {
public:
    BackgroundScope();
    ~BackgroundScope();
    BackgroundScope(const BackgroundScope&) = delete;
    BackgroundScope& operator=(const BackgroundScope&) = delete;

private:
    int OldNice = 0;
    bool OldSerial = false;
    bool Changed = false;
};

}  // namespace PhotoParallel
