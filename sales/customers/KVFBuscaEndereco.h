#pragma once

#include "platform/data/TDbDataSet.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDataSetModel;
class TDbConnection;
class TDbEdit;
class QTableView;

// The text with the accented letters of Portuguese plain (46 pairs); every other character unchanged.
std::string RemoveAcentosEndereco(const std::string& pTexto);

// "Busca Cep pelo Endereço": finds a street by state, city, street and district, or by postal code.
class TfrmBuscaEndereco : public QDialog {
public:
    explicit TfrmBuscaEndereco(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmBuscaEndereco() override;

    // True when nothing was searched, the search was cancelled or a street was found (and written back on
    // request); false when the search found nothing.
    bool Executa(TDbEdit* pCep, TDbEdit* pCodLog, TDbEdit* pEndereco, TDbEdit* pComplemento, TDbEdit* pBairro,
                 bool pAtualizaCampos, bool pMostraMensagem, bool pPermiteDialogo);
    // The search of the current page; false when an entry is missing (its message shown).
    bool Pesquisa();

    TDbDataSet Estado, Cidade, Endereco;
    QTabWidget* Paginas;
    QComboBox *cbEstado, *cbCidade;
    QLineEdit *edEndereco, *edBairro, *edCodCep, *edCodLog, *edEnderecoCep;
    QTableView* Grade;
    QPlainTextEdit* mmComple;
    QPushButton *btBusca, *btOK, *btCancelar;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool PesquisaEndereco();
    bool PesquisaCep();
    void CarregaCidades();
    void MostraComplemento();
    void EscreveResultado(TDbEdit* pCep, TDbEdit* pCodLog, TDbEdit* pEndereco, TDbEdit* pComplemento, TDbEdit* pBairro);

    TDataSetModel* FModelo;
};

// The dialog every postal-code component shares, made on first use; forgotten when a component goes.
TfrmBuscaEndereco& frmBuscaEndereco();
void LiberaBuscaEndereco();
