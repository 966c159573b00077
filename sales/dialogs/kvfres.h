#pragma once

#include "sales/dialogs/kvdres.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QTimer;

// The customer found by the last restriction check, kept for the DAV screen.
struct TResultadoRestricao {
    std::string FilCli, CodCli, NomCli, UltNom;
    // True when the user chose to complete the imported customer's registration.
    bool CompletarCadastro = false;
};

// "Verificação de Restrições": the customer's external code, typed or swiped, checked against the external
// restrictions (an authorisation with permission 31 when there are any) and imported from the external
// register when it is not a local customer yet.
class Tfrmres : public QDialog {
public:
    // Runs on pConexao, or on the main window's DBGeral when null.
    explicit Tfrmres(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    QLineEdit* mksequen;
    QLineEdit* edNome;
    QPushButton* btCancelar;
    QPushButton* btOk;
    QTimer* Timer1;
    Tdmres dmres;

    // Process-wide: the results and the card reader's capture buffer.
    static TResultadoRestricao& Resultado();
    static std::string& Captura();

    // One key typed in the code field; true when the key was swallowed.
    bool mksequenKeyPress(QChar pTecla);
    void Timer1Timer();
    void btOkClick();
    void btCancelarClick();

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void ImportaCliente(const std::string& pCodigo);
    void PerguntaCompletarCadastro();
};
