#pragma once

#include "platform/db/TDbQuery.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMappedComboBox;
class TfrmConexaoSemBde;

// The login form: connects the main window's session (DBGeral) and the direct connection to the chosen
// database, records both accesses, checks versions, user, passwords, permissions and branch, and fills the
// session. Shown modally by the main window's login loop until a login succeeds or the user gives up.
class TfrmSenha : public QDialog {
public:
    explicit TfrmSenha(QWidget* pParent = nullptr);
    ~TfrmSenha() override;

    QGroupBox* rgTipoBanco;
    QRadioButton* rbOracle;
    QRadioButton* rbPostgreSQL;
    QLabel* lbServidor;
    QLineEdit* edtServidor;
    TMappedComboBox* cbAlias;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLineEdit* edtKorvel;
    TMappedComboBox* EditFilial;
    QPushButton* btnOK;
    QPushButton* btnSai;

    // Item index of "Tipo Banco": 0 Oracle, 1 PostgreSQL, -1 none.
    int TipoBancoSelecionado() const;
    void SelecionaTipoBanco(int pIndice);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void BuscaParametros();
    void btnOKClick();
    void btnSaiClick();
    void edtSenhaExit();
    void EditFilialExit();
    void rgTipoBancoClick();

    bool LoginAutomatico() const { return automatico_; }

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    // One attempt, steps 1 to 32; returns at the first stop.
    void Tentativa();
    void Para(const std::string& pMensagem, QWidget* pFoco);
    void Abandona();
    bool ConectaSessao(int pTipo);
    bool VersaoConfere();
    void AvisoDBA();
    bool AbreTabelasControle();
    bool ConfereUsuario();
    bool ConfereSenhaSistema();
    bool PreparaFiliais(bool pListaPendente);
    void PreencheFiliais(const std::string& pCodigo);
    void ApagaTemporariosUsuario();
    void PreparaCabecalhoRelatorio();
    void RegraImpressoraFiscal();
    std::string Dono();

    TDbQuery Usuario;
    TDbQuery Filial;
    std::array<std::string, 4> lembrados_;
    bool listaPendente_ = true;
    bool automatico_ = false;
    std::string tipoTag_;
    std::string verbas_;
    std::unique_ptr<TfrmConexaoSemBde> frmConexao_;
};
