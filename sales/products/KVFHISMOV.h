#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/products/KVDHISMOV.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// "Movimentação de Produtos": the stock movements of one grade cell in a branch and stock type over a period,
// with the balance before and after each one.
class TFrmhismov : public QWidget {
public:
    explicit TFrmhismov(QWidget* pParent = nullptr);
    ~TFrmhismov() override;

    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btCancelarClick();
    // The print of the list, on a printer chosen in the print dialog.
    void BtimprimirClick();
    void EdrefproExit();
    void EdrefproCustomDlg();
    void EdfilialChange();
    void HabilitaEntradas(bool pResultado);
    bool ModoResultado() const { return resultado_; }

    TDmHisMov& dm;
    QWidget* pnCondicoes;
    TMappedComboBox *Edfilial, *Edestoque;
    TComboDlg* Edrefpro;
    QLabel *lbDesmat, *lbEspmat, *lbNomdiv, *lbItediv, *lbNomsub, *lbItesub, *lbUnidade;
    TOptionalDateEdit *EdDataIni, *EdDataFim;
    QComboBox* cbOrdenacao;
    QPushButton *btPesquisar, *Btimprimir, *btCancelar;
    TDbGrid* GrdEstoque;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    bool MostraProduto();
    void LimpaProduto();
    void DefineColunas();
    bool TrataTecla(QWidget* pAlvo, int pTecla);

    bool resultado_ = false, mostrado_ = false, abrindo_ = false;
};

void RegistraJanelaHisMov();
