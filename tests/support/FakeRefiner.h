#pragma once

#include "Refine/Refiner.h"

#include <QPromise>
#include <QStringList>

#include <functional>

/// A refiner that answers what a test tells it: by default the text in upper case (something the
/// rules never produce, so it reads as the model's own answer).
class FakeRefiner : public Refiner
{
public:
    std::function<RefineResult(const QString &)> answer = [](const QString &text) {
        return RefineResult{text.toUpper(), 0.5};
    };
    bool neverAnswers = false;
    int prewarms = 0;
    QStringList refined;
    QStringList styled;

    QFuture<RefineResult> refine(const QString &text, const QString &) override
    {
        refined << text;
        return respond(text);
    }
    void prewarm() override { ++prewarms; }
    QFuture<RefineResult> applyStyle(const QString &text, const QString &, const QString &) override
    {
        styled << text;
        return respond(text);
    }

private:
    QFuture<RefineResult> respond(const QString &text)
    {
        if (neverAnswers) {
            m_pending.start();
            return m_pending.future();
        }
        return QtFuture::makeReadyFuture(answer(text));
    }
    QPromise<RefineResult> m_pending; // never finished
};
