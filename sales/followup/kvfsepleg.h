#pragma once

#include <QDialog>

class QTabWidget;

// The colour legend of the goods separation: page "Default" for the separation, "Conferencia" for checking.
class TfrmSepLeg : public QDialog {
public:
    explicit TfrmSepLeg(QWidget* pParent = nullptr);
    // Chooses the page of the mode; the next activation shows it.
    void DefineConferencia(bool pConferencia);

    QTabWidget* PageControl;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    bool conferencia_ = false;
};

void RegistraJanelaSepLeg();
TfrmSepLeg& frmSepLeg();
