#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/ui/DialogoPesquisa.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDbGrid;
class TMappedComboBox;
class TdmAchaTinta;

// "Pesquisa Tintas": the salesperson filters the available tint formulas by their texts and tint system, ticks one
// or more, sets their quantities and hands them to the DAV screen.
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
    // The side buttons: invert, set or clear every tick, on the current row again after.
    void InverteSelecao();
    void MarcaTodas();
    void DesmarcaTodas();

    QTabWidget* pcFiltros;
    // "Inicia com" and "Contém" of each text group, in the page's order.
    QLineEdit *ed_DescriInicia, *ed_DescriContem, *ed_DesGruInicia, *ed_DesGruContem, *ed_NomCorInicia,
        *ed_NomCorContem, *ed_DesCorInicia, *ed_DesCorContem, *ed_DesBasInicia, *ed_DesBasContem, *ed_DesEmbInicia,
        *ed_DesEmbContem, *ed_DesMatInicia, *ed_DesMatContem, *ed_EspMatInicia, *ed_EspMatContem;
    QComboBox* cb_Ordenar;
    QCheckBox* ck_SistemaTintometrico;
    TMappedComboBox* cb_SistemaTintometrico;
    QPushButton *btPesquisar, *btOK;
    QToolButton *bt_InvSelecao, *bt_MarcaTodos, *bt_DesmarcaTodos;
    TDbGrid* gdTintas;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;

private:
    struct TGrupo {
        const char* Coluna;
        QLineEdit *Inicia, *Contem;
    };
    std::vector<TGrupo> grupos_;
    void MarcaCada(char pComo);

    TdmAchaTinta& dm_;
    TStringList *referencias_ = nullptr, *linhas_ = nullptr;
    TEnumTintometrico* sistema_ = nullptr;
    std::string quantidade_, filPre_, codPre_, referenciaPadrao_;
};

TfrmAchaTinta& frmAchaTinta();
void RegistraJanelaAchaTinta();
