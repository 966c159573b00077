#pragma once

#include "platform/ui/TRecordView.h"

#include <string>

class QRadioButton;
class TDataSet;

// "Detalhe": every field of the current record of a dataset as labelled read-only controls, with an optional
// navigator and the choice of "Vertical ", "Vertical Ajustado" or "Horizontal".
class TRecordPanelDemo : public TRecordViewDialog {
public:
    explicit TRecordPanelDemo(QWidget* pParent = nullptr);

    // Shows all fields of the dataset modally; a closed dataset is opened for the dialog and closed again.
    // A blank caption keeps "Detalhe".
    void ExibeRegistro(TDataSet* pDataSet, const std::string& pTitulo, bool pMostraNavegador);
    // The presentation: 0 "Vertical ", 1 "Vertical Ajustado", 2 "Horizontal".
    void DefineApresentacao(int pIndice);

    QRadioButton *rbVertical, *rbVerticalAjustado, *rbHorizontal;
    bool AbertoPeloDialogo() const { return abriu_; }

    void done(int pResultado) override;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    TDataSet* dataSet_ = nullptr;
    bool abriu_ = false;
};

TRecordPanelDemo& RecordPanelDemo();
void RegistraRecordPanelDemo();
