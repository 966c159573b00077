#pragma once

#include "sales/foundation/Servico.h"

#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QToolButton;
class TDataSet;
class TDbGrid;
class TLookupComboBox;

// What the plan suggestion takes from the DAV screen: its suggestion list, its plans, its header and its plan
// arithmetic.
class TDavSugestao {
public:
    virtual ~TDavSugestao() = default;
    virtual TDataSet& qrSug() = 0;
    virtual TDataSet& qr_Plano() = 0;
    virtual TDataSet& qr_Pedido() = 0;
    // The DAV screen's CalculeTotaisPlano over the current row of Destino, which is in edit.
    virtual bool CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal,
                                    int ParcelasIdeal, double PercEntrada, double PercDescAcr, bool JurosTotal,
                                    bool EntradaValor, const std::string& CampoQtdParcelas,
                                    const std::string& CampoEntrada, const std::string& CampoPrimeiroVencimento,
                                    const std::string& CampoValorParcela, const std::string& CampoDescAcr,
                                    const std::string& CampoTaxa, const std::string& CampoDesconto,
                                    const std::string& CampoAcrescimo, const std::string& CampoServicos, bool Ideal,
                                    bool EntradaArredondada, bool CalculaTotais) = 0;
};

// The DAV screen the dialog works for (DAV).
class IDavSugestao {
public:
    static constexpr const char* Nome = "IDavSugestao";
    virtual ~IDavSugestao() = default;
    // Null while no DAV screen is open.
    virtual TDavSugestao* DavAberto() = 0;
};

// "Sugestão de Planos": other payment plans printed beside the DAV's own on a quote, each with what the DAV would
// cost under it. The list belongs to the workstation (INI section "Sugestao"); OK and Cancel both save it and
// leave qrSug filtered to the rows the print takes.
class TfrmSugestao : public QDialog {
public:
    explicit TfrmSugestao(QWidget* pParent = nullptr);

    // The modal showing; the caller reads what is left in qrSug, not the result.
    int ShowModal();
    // Fills the list from the INI file.
    void LeSugestoes();
    // Writes the list to the INI file.
    void GravaSugestoes();

    void FormShow();
    void cbPlanoCloseUp();
    void BtnInserirClick();
    void BtnExcluirClick();
    void FormCloseQuery();
    void FormClose();

    TDbGrid* gdsugestao;
    TLookupComboBox* cbPlano;
    QToolButton *BtnInserir, *BtnExcluir;
    QPushButton *BtnCancela, *BtnOk;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void done(int pResultado) override;

private:
    TDavSugestao& Dav();
    // The plan of the current row of qr_Plano over the current row of qrSug; pChave copies its branch and code.
    void SimulaPlano(bool pChave);
};

TfrmSugestao& frmSugestao();
