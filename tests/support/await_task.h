#pragma once

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>

// Runs a task to its end in a nested event loop and keeps what it gave: its value or the failure it raised.
// (QCoro::waitFor loses a failure and then never returns.) `finished` is false when `patience` ran out first;
// the task then keeps running in the background.
template <class T> struct TaskOutcome {
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    bool succeeded() const { return finished && !error; }
    // The value, or the failure raised again.
    T get() const {
        if (error)
            std::rethrow_exception(error);
        return *value;
    }
};

template <class T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QEventLoop loop;
    auto loopAlive = std::make_shared<QEventLoop *>(&loop);
    auto run = [](QCoro::Task<T> inner, std::shared_ptr<TaskOutcome<T>> out,
                  std::shared_ptr<QEventLoop *> waiting) -> QCoro::Task<> {
        try {
            out->value.emplace(co_await std::move(inner));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->finished = true;
        if (*waiting)
            (*waiting)->quit();
    };
    run(std::move(task), outcome, loopAlive);
    if (!outcome->finished) {
        QTimer::singleShot(patience, &loop, &QEventLoop::quit);
        loop.exec();
    }
    *loopAlive = nullptr;
    return *outcome;
}
