#include "photo/Parallel.h"

#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace PhotoParallel {

namespace {

// A fixed set of worker threads living as long as the program; idle workers
// sleep on a condition variable.
class Pool {
public:
    static Pool& Get() {
        // ZT_PHOTO_THREADS overrides the core count (benchmarks, diagnosis).
        static Pool* p = new Pool(std::max(0, (qEnvironmentVariableIntValue("ZT_PHOTO_THREADS") > 0
                                                   ? qEnvironmentVariableIntValue("ZT_PHOTO_THREADS")
                                                   : QThread::idealThreadCount()) - 1));  // never destroyed: workers may sleep at exit
        return *p;
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> l(M);
            Jobs.push_back(std::move(job));
        }
        Cv.notify_one();
    }
    int Size() const { return int(Workers.size()); }

private:
    explicit Pool(int n) {
        for (int i = 0; i < n; ++i)
            Workers.emplace_back([this] {
                for (;;) {
                    std::function<void()> job;
                    {
                        std::unique_lock<std::mutex> l(M);
                        Cv.wait(l, [this] { return !Jobs.empty(); });
                        job = std::move(Jobs.front());
                        Jobs.pop_front();
                    }
                    job();
                }
            });
        for (auto& t : Workers) t.detach();
    }
    std::mutex M;
    std::condition_variable Cv;
    std::deque<std::function<void()>> Jobs;
    std::vector<std::thread> Workers;
};

struct Batch {
    std::function<void(int, int)> Fn;
    int N = 0, Chunk = 1, Chunks = 0;
    std::atomic<int> Next{0};
    std::atomic<int> Done{0};
    std::mutex M;
    std::condition_variable Cv;

    // Runs chunks until none is left; true when this call finished the last.
    void Work() {
        for (;;) {
            int c = Next.fetch_add(1);
            if (c >= Chunks) return;
            int b = c * Chunk, e = std::min(N, b + Chunk);
            Fn(b, e);
            if (Done.fetch_add(1) + 1 == Chunks) {
                std::lock_guard<std::mutex> l(M);
                Cv.notify_all();
            }
        }
    }
};

}  // namespace

thread_local bool tSerial = false;

int Threads() { return Pool::Get().Size() + 1; }

bool Serial() { return tSerial || Threads() == 1; }

BackgroundScope::BackgroundScope() {
    OldSerial = tSerial;
    tSerial = true;
#ifdef __linux__
    // On Linux a thread's nice value is its own (setpriority on its tid).
    const id_t tid = id_t(syscall(SYS_gettid));
    errno = 0;
    const int old = getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && old < 10 && setpriority(PRIO_PROCESS, tid, 10) == 0) {
        OldNice = old;
        Changed = true;
    }
#endif
}

BackgroundScope::~BackgroundScope() {
    tSerial = OldSerial;
#ifdef __linux__
    // Raising the priority back may need a privilege; a pool thread then
    // simply stays "nice", which only ever helps the interface thread.
    if (Changed) setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), OldNice);
#endif
}

void For(int n, int minChunk, const std::function<void(int, int)>& fn) {
    if (n <= 0) return;
    const int threads = Threads();
    minChunk = std::max(1, minChunk);
    if (threads == 1 || tSerial || n < 2 * minChunk) {
        fn(0, n);
        return;
    }
    // A few chunks per thread evens out a thread that was busy elsewhere.
    int chunks = std::min(threads * 4, std::max(1, n / minChunk));
    auto b = std::make_shared<Batch>();
    b->Fn = fn;
    b->N = n;
    b->Chunk = (n + chunks - 1) / chunks;
    b->Chunks = (n + b->Chunk - 1) / b->Chunk;
    for (int i = 0; i < threads - 1; ++i) Pool::Get().Post([b] { b->Work(); });
    b->Work();
    std::unique_lock<std::mutex> l(b->M);
    b->Cv.wait(l, [&] { return b->Done.load() == b->Chunks; });
}

}  // namespace PhotoParallel
