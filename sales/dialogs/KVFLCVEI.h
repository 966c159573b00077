#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/dialogs/KVDLCVEI.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TBarraMarcacao;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;

// "Pesquisa de Veículos": the plate of a vehicle, chosen by plate, carrier, brand and model. Two states:
// criteria (the criteria enabled) and result (the grid, OK, Cancel and the marking enabled).
class TfrmLocalizaVeiculo : public QDialog {
public:
    explicit TfrmLocalizaVeiculo(QWidget* pParent = nullptr);
    ~TfrmLocalizaVeiculo() override;

    // Shows the search of the carrier's vehicles whose plate starts with Placa; PlacaEscolhida is the plate chosen,
    // or empty when the dialog was not confirmed.
    void LocalizaVeiculo(const std::string& FilTransp, const std::string& CodTransp, const std::string& Placa,
                         std::string& PlacaEscolhida);

    void FormCreate();
    void CheckPadraoClick(QCheckBox* pCaixa);
    void ck_TransportadoraClick();
    void cb_CodTranspExit();
    void cb_CodTranspCustomDlg();
    void ConfirmaTransportadora(const std::string& pFilial, const std::string& pCodigo);
    // False when a check stopped the search or nothing was found.
    bool bt_PesquisarClick();
    void bt_CancelarClick();
    void bt_OkClick();
    void HabilitaCriterios(bool pHabilita);
    bool EmResultado() const;

    bool SelecaoMultipla = false;
    bool SomenteTransportadora = false;
    TStringList* Placas = nullptr;

    QCheckBox *ck_Placa, *ck_Transportadora, *ck_Marca, *ck_Modelo;
    QLineEdit *ed_Placa, *ed_RazTransp, *ed_Marca, *ed_Modelo;
    TMappedComboBox* cb_FilTransp;
    TComboDlg* cb_CodTransp;
    QComboBox* cb_Ordem;
    QPushButton *bt_Pesquisar, *bt_Cancelar, *bt_Ok;
    TBarraMarcacao* tbVeiculos;
    TDbGrid* gd_Vei;

public:
    void done(int pResultado) override;

private:
    TdmLocalizaVeiculo& dm_;
};

TfrmLocalizaVeiculo& frmLocalizaVeiculo();
