#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/products/KVDSLGRA.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// "Saldo Por Grade": one product by its basic reference as a matrix of branches and colours by the sizes of its
// grade, showing the real balance at a day, the retail or the wholesale price of each cell.
class TfrmSaldoGrade : public QWidget {
public:
    explicit TfrmSaldoGrade(QWidget* pParent = nullptr);
    ~TfrmSaldoGrade() override;

    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btCancelarClick();
    void edREFBASExit();
    void edREFBASCustomDlg();
    void chFilialClick();
    void edFiltroColunasChange();
    // Loads the product of a basic reference, or the one the product search picks for an empty text.
    void LocalizaProdutoBasico(const std::string& pTexto);
    // False when a check fails (shown as one error) or nothing satisfies the filter.
    bool PesquisaSaldoGrade(const std::string& FILMAT, const std::string& CODMAT, int CODGRA, TDateTime pData,
                            const std::string& pEstoque, const std::string& pVarejo, const std::string& pAtacado,
                            const std::string& pFilial);
    void HabilitaPesquisaGrade(bool pEntrada);
    void FechaPesquisaGrade();
    bool ModoResultado() const { return resultado_; }
    const std::vector<TTamanhoSaldoGrade>& Tamanhos() const { return tamanhos_; }

    TdmSaldoGrade& dm;
    QWidget *pnEntrada, *pnFiltro;
    QCheckBox* chFilial;
    TMappedComboBox *cbFilial, *cbVarejo, *cbAtacado, *cbEstoque, *edFiltroColunas;
    TComboDlg* edREFBAS;
    TOptionalDateEdit* edData;
    QPushButton *btCancelar, *btPesquisar;
    TDbGrid* grdPesquisa;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void DefineColunas();
    bool TrataTecla(QWidget* pAlvo, int pTecla);

    std::vector<TTamanhoSaldoGrade> tamanhos_;
    bool resultado_ = false, mostrado_ = false;
};

void RegistraJanelaSaldoGrade();
