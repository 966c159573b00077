#pragma once

#include "platform/rtl/TStringList.h"
#include "sales/dialogs/KVDSELFC.h"
#include "sales/ui/DialogoPesquisa.h"

#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;

// "Pesquisa Fabricações SelfColor": the manufacturings of the SelfColor tint machine of one branch that are not
// cancelled and not yet tied to a DAV item, by period and seller; the chosen one goes back as fixed-width lines,
// the base first, then each colourant.
class TfrmSelfColor : public TDialogoPesquisa {
public:
    explicit TfrmSelfColor(QWidget* pParent = nullptr, TDbConnection* pConexao = nullptr);
    ~TfrmSelfColor() override;

    // Shows the dialog for the manufacturings of Filial; on OK Lista holds the lines and the result is true.
    bool SelecionaFabricacoes(TStringList& Lista, const std::string& Filial);

    void FormShow();
    void chVendedorClick();
    void btPesquisarClick();
    void btOKClick();
    void gdSelfColorDblClick();

    // The line of the base (77 characters) and of a colourant (82); a value wider than its field is refused
    // with an error naming the field.
    static std::string LinhaBase(TDataSet& pBase);
    static std::string LinhaColorante(TDataSet& pColorante, TDataSet& pBase);

    TdmSelfColor dm;
    QGroupBox *gbVendedor, *gbPeriodo;
    QCheckBox* chVendedor;
    TMappedComboBox* cbvendedor;
    TOptionalDateEdit *dtde, *dtate;
    QPushButton *btPesquisar, *btOK;
    TDbGrid* gdSelfColor;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    std::string filial_;
    TStringList* lista_ = nullptr;
};
