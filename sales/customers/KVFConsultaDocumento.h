#pragma once

#include "sales/customers/KVUConsultaDocumento.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TDbConnection;

// "Consulta Documento": a CPF or CNPJ consulted at the tax authority through the branch's middleware, with a
// captcha read from a picture; captcha and consult run in one middleware session.
class TfrmConsultaDocumento : public QDialog {
public:
    explicit TfrmConsultaDocumento(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmConsultaDocumento() override;

    // True when closed with OK. Kind "0" consults a CPF, any other a CNPJ; the birth date counts when above 0.
    // A branch without its row or its middleware address raises before anything is shown.
    bool Executa(const std::string& pFilial, const std::string& pTipoPessoa, const std::string& pDocumento,
                 TDateTime pDataNascimento, int64_t pIdSessao);
    // A new captcha in a new session ("Atualiza Captcha").
    void CarregaCaptcha();
    // "Con&sulta": false when entries are missing or the consult failed (its message shown).
    bool Consulta();

    std::unique_ptr<TConsultaCPF> ConsultaCPF;
    std::unique_ptr<TConsultaCNPJ> ConsultaCNPJ;
    int64_t IdSessao() const { return FIdSessao; }
    std::string Endereco() const;

    QStackedWidget *nb_Consulta, *nb_RetornoConsulta;
    QLineEdit *ed_CPF, *ed_DataNascimento, *ed_CNPJ, *ed_TextoCaptcha;
    QLabel* imgCaptcha;
    QPushButton *lbAtualizaCaptcha, *btConsulta, *btOK, *btCancelar;
    // The answer fields by member name.
    QLineEdit* Campo(const std::string& pMembro) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool CPF() const { return FTipoPessoa == "0"; }
    void LeConfiguracaoFilial(const std::string& pFilial);
    void MostraRetorno();

    TDbConnection* FConexao;
    std::string FFilial, FIP, FCNPJFilial, FTipoPessoa;
    int FPorta = 0;
    int64_t FIdSessao = 0;
    // the answer fields found so far, by object name
    mutable std::map<std::string, QPointer<QLineEdit>> FCampos;
};
