#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QPushButton;
class TDataSet;
class TDbGrid;
class TField;
class TdmSugestaoServicosAdicionais;

// "Sugestão de Serviços Adicionais ": the additional services tied to an item's grade cell that quotes suggest;
// the user ticks those wanted with a quantity each and gets them back as text records.
class TfrmSugestaoServicosAdicionais : public QDialog {
public:
    explicit TfrmSugestaoServicosAdicionais(QWidget* pParent = nullptr);

    // The chosen services when the user confirmed at least one, else none. Encontrou: the cell has services to
    // suggest and the dialog was offered.
    std::unique_ptr<std::vector<std::string>> SugereServicos(const std::string& FILMAT, const std::string& CODMAT,
                                                             const std::string& CODTAM, const std::string& CODCOR,
                                                             const std::string& Quantidade, bool& Encontrou);
    // False for a blank FILMAT or CODMAT; else whether the cell has a tied service that quotes suggest.
    bool ExisteServicoSugerido(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODTAM,
                               const std::string& CODCOR);

    // The record of the current row: the 17 values of a chosen service, each ended by ";".
    static std::string RegistroServico(TDataSet& pDados);
    // VLRTOT of the current row from PERSAD, VALSAD, PRECOV and QTDSAD.
    static void CalculaTotal(TDataSet& pDados);

    void FormShow();
    // QTDSAD typed: limited to the item's quantity, the total recomputed.
    void QTDSADChange(TField& pCampo);
    void bt_OKClick();
    void bt_CancelaClick();

    TDbGrid* gd_SugestaoSAV;
    QPushButton *bt_OK, *bt_Cancela;

    // The list built by the last OK.
    std::unique_ptr<std::vector<std::string>> Servicos;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    TdmSugestaoServicosAdicionais& dm_;
};

TfrmSugestaoServicosAdicionais& frmSugestaoServicosAdicionais();
