/*
 * Gets a drawing job onto the one thread where Qt may draw, and its exception back to the caller.
 * RunGraphicJob first settles who owns that thread: with no application object yet, GraphicThread
 * starts one with its own and takes jobs through a queue; otherwise the job goes to the host
 * application's thread as a Qt event. Either way the caller blocks until the job has ended, so the
 * job may refer to the caller's locals.
 */
#include "platform/report/ReportThread.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/TaskPool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Lives on the stack of the caller in Run, and the queue holds bare pointers to it. They stay
// valid because Run waits until Done is set.
struct Job {
    const std::function<void()>* Work = nullptr;
    std::exception_ptr Error;
    bool Done = false;
};

// The layer's own thread with its application object. Never destroyed: the application and the thread
// live until the process ends, so that no job races the static destructors.
class GraphicThread {
public:
    static GraphicThread& Get() {
        static GraphicThread* t = new GraphicThread;
        return *t;
    }

    bool IsCurrent() const { return std::this_thread::get_id() == id_; }

    void Run(const std::function<void()>& work) {
        Job job{&work, nullptr, false};
        std::unique_lock lock(m_);
        queue_.push_back(&job);
        cv_.notify_all();
        done_.wait(lock, [&] { return job.Done; });
        if (job.Error)
            std::rethrow_exception(job.Error);
    }

private:
    GraphicThread() {
        // Taken before the thread starts and released by the wait, so the notification of started_
        // cannot be missed. id_ is written before that, which lets IsCurrent read it without the
        // lock.
        std::unique_lock lock(m_);
        std::thread([this] { Loop(); }).detach();
        done_.wait(lock, [&] { return started_; });
    }

    void Loop() {
        static int argc = 3;
        static char arg0[] = "korvel", arg1[] = "-platform", arg2[] = "offscreen";
        static char* argv[] = {arg0, arg1, arg2, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
        std::unique_lock lock(m_);
        id_ = std::this_thread::get_id();
        started_ = true;
        done_.notify_all();
        for (;;) {
            cv_.wait(lock, [&] { return !queue_.empty(); });
            Job* job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            try {
                (*job->Work)();
            } catch (...) {
                job->Error = std::current_exception(); // handed back to the caller
            }
            lock.lock();
            job->Done = true;
            done_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_, done_;
    std::deque<Job*> queue_;
    std::thread::id id_;
    bool started_ = false;
};

std::mutex& StartLock() {
    static std::mutex m;
    return m;
}

bool OwnThreadStarted(bool start) {
    static bool started = false;
    std::lock_guard lock(StartLock());
    // Once the layer's thread runs, instance() returns the layer's own application, so started has
    // to remember whose it is.
    if (!started && start && !QCoreApplication::instance()) {
        GraphicThread::Get();
        started = true;
    }
    return started;
}

// The application's thread, waiting for the pool, still runs the graphic jobs the pool's tasks hand it (and
// nothing else, so that no screen event comes in between).
bool ServeGraphicJobs() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return false;
    // A blocking queued call arrives as a MetaCall event. Without this delivery the pool's task
    // and the application's thread would wait for each other forever.
    QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    return true;
}

[[maybe_unused]] const bool kPumpSet = (TTaskPool::SetWaitPump(&ServeGraphicJobs), true);

} // namespace

void RunGraphicJob(const std::function<void()>& job) {
    if (OwnThreadStarted(true)) {
        GraphicThread& t = GraphicThread::Get();
        if (t.IsCurrent())
            job();
        else
            t.Run(job);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app))
        throw EReportError("O relatório precisa de uma aplicação gráfica");
    // A blocking queued call to the current thread would deadlock, so the job is called directly.
    if (app->thread() == QThread::currentThread()) {
        job();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                job();
            } catch (...) {
                error = std::current_exception(); // handed back to the caller
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
