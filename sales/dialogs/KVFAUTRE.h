#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class TDbConnection;

// "Autorização Remota": waits while a supervisor elsewhere decides on a DAV written "Em Aprovação". Result 1
// when the stored approval state left 'E', 2 when the user stopped waiting.
class TfrmAutorizacaoRemota : public QDialog {
public:
    // The DAV is polled on pConexao, or on the main window's DBGeral when null.
    explicit TfrmAutorizacaoRemota(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // The DAV's key, set before showing.
    std::string CodFil, TipPed, NumPed;
    // The clock of the elapsed time; tests put their own.
    std::function<TDateTime()> Agora = [] { return Now(); };

    QLabel* lb_Mensagem;
    QLabel* lb_Tempo;
    QPushButton* bt_Cancelar;
    QTimer Timer, TimerConsulta;
    TDbDataSet qr_Aprova;

    void FormShow();
    void TimerTimer();
    void TimerConsultaTimer();
    void bt_CancelarClick();
    void FormClose();
    // Esc and the window's close button stop waiting as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;

private:
    TDbConnection& Conexao();

    TDbConnection* conexao_;
    TDateTime inicio_;
};
