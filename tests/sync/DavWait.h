#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <optional>

// Runs an asynchronous call to its answer: `call` receives the callback to
// hand on; the event loop turns until it has run (or 60 s have gone, which
// fails the test through an empty value turned into a default one).
template<typename Result, typename Call>
Result waitFor(Call call)
{
    QEventLoop loop;
    std::optional<Result> result;
    call(std::function<void(Result)>([&](Result r) {
        result = std::move(r);
        loop.quit();
    }));
    if (!result) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result ? std::move(*result) : Result();
}
