#pragma once

#include <QDialog>

class QListWidget;
class QLabel;

// The printer choice before the labels: every printer of the system numbered from 1, the current one checked;
// typing a number selects its entry, a click checks one entry alone, Enter closes. The chosen printer becomes the
// program's current printer.
class TfrmSelecaoImp : public QDialog {
public:
    explicit TfrmSelecaoImp(QWidget* pParent = nullptr);
    // The printer of the selected entry: its text after the first "-", trimmed; empty without printers.
    std::string Escolhida() const;

    QListWidget* cl_Impressoras;
    QLabel* lbInstrucao;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void done(int pResultado) override;

private:
    void Marca(int pLinha);
};
