#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/ui/DialogoPesquisa.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

class QLineEdit;
class QPushButton;
class TDbGrid;
class TdmAchaTinta;

// "Pesquisa Tintas": the salesperson filters the available tint formulas by product name, ticks one or more, sets
// their quantities and hands them to the DAV screen.
class TfrmAchaTinta : public TDialogoPesquisa {
public:
    explicit TfrmAchaTinta(QWidget* pParent = nullptr);
    ~TfrmAchaTinta() override;

    // True when the dialog closed with OK: pReferencias then holds the default tint product's reference and
    // pLinhas "CODFIL;SEQUEN;DESMAT;ESPMAT;QTDITE;PRECOV_TIN;PESBRU_TIN;PESLIQ_TIN" per accepted formula, and
    // pSistema the tint system of the accepted formulas. Otherwise both lists are empty.
    bool SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                         const std::string& pQuantidade, const std::string& pFilPre, const std::string& pCodPre);

    // "&Pesquisar" and F4.
    void btPesquisarClick();
    // "   O&K" and F12; the dialog stays open on a refusal.
    void btOKClick();
    // Space on the grid and a click on "Selecionar" toggle the tick of the current row.
    void MarcaLinha();

    QLineEdit *ed_DesMatInicia, *ed_DesMatContem;
    QPushButton *btPesquisar, *btOK;
    TDbGrid* gdTintas;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    TdmAchaTinta& dm_;
    TStringList *referencias_ = nullptr, *linhas_ = nullptr;
    TEnumTintometrico* sistema_ = nullptr;
    std::string quantidade_, filPre_, codPre_, referenciaPadrao_;
};

TfrmAchaTinta& frmAchaTinta();
void RegistraJanelaAchaTinta();
