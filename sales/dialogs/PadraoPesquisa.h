#pragma once

#include "sales/shell/RegistroFormularios.h"

#include <QToolBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QDialog;
class QToolButton;
class QWidget;
class TDataSet;

// What the look-up dialogs of the DAV screen share: criteria enabled by their check boxes with the colour of
// required fields, the "starts with" and "contains" patterns, the padded partner code, the marking of rows over a
// VIRTUAL column and the one instance of each form and data module.

// Enables the criterion field with the required colour (clInfoBk) or disables it with the button-face colour.
void HabilitaCriterio(QWidget* pCampo, bool pHabilita);
// The value followed by "%", and between two "%".
std::string PadraoIniciaCom(const std::string& pValor);
std::string PadraoContem(const std::string& pValor);
// A partner code as the look-ups compare it: trimmed and left-padded with blanks to 6.
std::string CodigoParceiro(const std::string& pCodigo);
// Takes the focus off the control that holds it, so that a pending edit is taken.
void TiraFoco(QWidget* pForm);

// Marks of the rows: 'T' marked, 'F' not.
bool Marcado(TDataSet& pDados);
void Marca(TDataSet& pDados, bool pMarcado);
// Each walks every row and comes back to the current one.
void MarcaTodos(TDataSet& pDados);
void DesmarcaTodos(TDataSet& pDados);
void InverteSelecao(TDataSet& pDados);

// The small tool bar of the three marking buttons over a dataset with a VIRTUAL column.
class TBarraMarcacao : public QToolBar {
public:
    TBarraMarcacao(QWidget* pPai, std::function<TDataSet*()> pDados, const std::string& pDicaInverte,
                   const std::string& pDicaMarca, const std::string& pDicaDesmarca);
    QToolButton *bt_InvSelecao, *bt_MarcaTodos, *bt_DesmarcaTodos;
    // Runs after each of the buttons.
    std::function<void()> OnMarcacao;
};

// The dialog shown through the application's modal hook.
int ExibeDialogo(QDialog& pDialogo);
