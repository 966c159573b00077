#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace korvel::test {

// Answers the modal dialogs of class D that come up, in turn; each answer sees the dialog and may close it.
// Once the answers run out the dialog is rejected.
template <class D> class TVigiaModal {
public:
    explicit TVigiaModal(std::vector<std::function<void(D&)>> pRespostas) : respostas_(std::move(pRespostas)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d || ocupado_)
                return;
            ocupado_ = true;
            ++Vistos;
            if (!respostas_.empty()) {
                auto r = std::move(respostas_.front());
                respostas_.erase(respostas_.begin());
                r(*d);
            } else
                d->reject();
            ocupado_ = false;
        });
        timer_.start();
    }
    int Vistos = 0;

private:
    std::vector<std::function<void(D&)>> respostas_;
    QTimer timer_;
    bool ocupado_ = false;
};

} // namespace korvel::test
