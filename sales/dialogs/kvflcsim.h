#pragma once

#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QPushButton;
class TDbGrid;
class TdmAchaSimilar;

// "Pesquisa de Produtos Similares": the products registered as similar to a reference; hands back the one chosen.
class TFrmAchaSimilar : public TDialogoPesquisa {
public:
    explicit TFrmAchaSimilar(QWidget* pParent = nullptr);

    // Shows the similar products of REFPRO; true on OK with the chosen reference in Escolhida, which is left as it
    // was otherwise.
    bool BuscaSimilar(const std::string& REFPRO, std::string& Escolhida);

    // Row change, cell change and entry into the grid: the chosen reference is the current row's SIMREFPRO.
    void gdSimilaresCellChanged();
    // The OK button and a double click on the grid.
    void btOKClick();
    void FormCreate();

    // The chosen reference.
    std::string Referencia;

    TDbGrid* gdSimilares;
    QPushButton* btOK;

protected:
    void done(int pResultado) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    TdmAchaSimilar& dm_;
};

TFrmAchaSimilar& FrmAchaSimilar();
