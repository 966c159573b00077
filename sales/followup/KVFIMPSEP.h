#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/followup/KVDIMPSEP.h"

#include <QWidget>

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;
class TRBPopupMenu;

// The separation list ("Relatório de Separação"): the open separation rows of invoices and DAVs with what is left to
// separate, filtered by document, product classes, department, delivery type, customer and period, and printed
// grouped by document. It only reads, after asking the server to create the rows that are due.
class TfrmIMPSEP : public QWidget {
public:
    explicit TfrmIMPSEP(QWidget* pParent = nullptr);
    ~TfrmIMPSEP() override;

    // The steps, callable without a user.
    // Showing: class captions, lists, the report menu.
    void Prepara();
    TFiltrosIMPSEP Filtros() const;
    // "&Pesquisar" and F4: false when a check stopped it, CRIA_SEPARACAO failed or nothing was found.
    bool Pesquisa();
    // "&Cancelar": back to the filters.
    void Cancela();
    void HabilitaFiltros(bool pTravado);
    // The missing values in one warning; false when there were any.
    bool ValidaFiltros();
    void SelecionaParceiro(const std::string& pFilial, const std::string& pCodigo);
    // The print with the template chosen in the menu; empty: the built-in one.
    void Imprime(const std::string& pModelo = {});
    void cb_CodOrcExit();
    void ed_NumDocExit();
    void cb_codparExit();
    void BuscaOrcamento();

    TdmIMPSEP& Dm() { return dm_; }

    QWidget* pn_filtros;
    std::array<QCheckBox*, 4> ck_classe;
    std::array<TMappedComboBox*, 4> cb_classe;
    QCheckBox *ck_dep, *ck_tipent, *ck_Orc, *ck_Doc, *ck_par, *ck_per;
    TMappedComboBox *cb_dep, *cb_tipent, *cb_FilOrc, *cb_FilDoc, *cb_filpar;
    QLineEdit *cb_CodOrc, *ed_SerDoc, *ed_EcfDoc, *ed_NumDoc, *cb_codpar, *ed_nomcli;
    QPushButton *bt_CodOrc, *bt_codpar;
    TOptionalDateEdit *cb_datini, *cb_datfim;
    QPushButton *bt_pesquisa, *bt_imp, *bt_cancela;
    TRBPopupMenu* pp_imp;
    TDbGrid* gd_dados;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    // The controls of a group's check box.
    std::vector<QWidget*> Grupo(const QCheckBox* pCaixa) const;
    void AoMarcar(QCheckBox* pCaixa);

    TdmIMPSEP& dm_;
    TDbDataSet qr_CFG; // RBPATH of the print templates
    std::array<std::string, 4> nomesClasse_;
};

void RegistraJanelaIMPSEP();
