#pragma once

#include <QLineEdit>

#include <functional>

class QToolButton;

// An edit with a button at its right end that opens the owner's dialog (its custom-dialog event).
class TComboDlg : public QLineEdit {
public:
    explicit TComboDlg(QWidget* parent = nullptr);

    QToolButton* Button() const { return button_; }
    std::function<void(TComboDlg&)> OnCustomDlg;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* button_;
};
