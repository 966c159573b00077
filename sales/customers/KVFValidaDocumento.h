#pragma once

#include "sales/customers/KVUConsultaDocumento.h"

#include <QDialog>

#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class TMappedComboBox;

// "Validação de Documento": the document and the country of a new customer, checked and looked up among the
// registered customers and addresses before the registration, with the tax authority's consult at hand.
class TfrmValidaDocumento : public QDialog {
public:
    explicit TfrmValidaDocumento(QWidget* pParent = nullptr);
    ~TfrmValidaDocumento() override;

    // On OK the customer found for the document (empty when none) and the document as typed; on cancel an
    // empty document, branch and code untouched.
    void Executa(std::string& pFilial, std::string& pCodigo, std::string& pDocumento);
    bool PaisEstrangeiro() const;
    // Whether the number is valid for the chosen country (11 digits a CPF, 14 a CNPJ, 5 to 20 characters abroad).
    bool DocumentoValido(const std::string& pNumero) const;
    // OK: refused with its message while the number is invalid.
    void Confirma();
    // The consult button.
    void ConsultaDocumento();

    QLineEdit* edNUMDOC;
    TMappedComboBox* cb_PaisOrigem;
    QPushButton *btConsulta, *btOK, *btCancelar;
    std::unique_ptr<TConsultaCPF> ConsultaCPF;
    std::unique_ptr<TConsultaCNPJ> ConsultaCNPJ;
    std::string FILCLI, CODCLI;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void HabilitaConsulta();
};

TfrmValidaDocumento& frmValidaDocumento();
void RegistraJanelaValidaDocumento();
