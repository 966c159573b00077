#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TStringList.h"

#include <QDialog>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QToolButton;

// "Serviços": a check list of the service products of the catalogue (SUGSER 'T'). OK hands the ticked ones to
// the DAV screen, which makes the item's services equal to them.
class TfrmServicos : public QDialog {
public:
    // pAdicionaServicos: the DAV screen's AdicionaServicos, given FILMAT + CODMAT of each ticked product.
    explicit TfrmServicos(std::function<void(TStringList&)> pAdicionaServicos, QWidget* pParent = nullptr);

    // SERVICO (the description with the first letter of each word in capitals), PERSER, DESMAT, FILMAT, CODMAT.
    TDbDataSet qr_Serv;
    QListWidget* cl_Servicos;
    QToolButton *bt_InvSelecao, *bt_MarcaTodos, *bt_DesmarcaTodos;
    QPushButton* btOk;

    // Set by the caller before showing: DESMAT of the services the item already has; freed on show.
    std::unique_ptr<TStringList> ServicosMarcados;

    void FormCreate();
    void FormShow();
    void FormClose();
    void bt_InvSelecaoClick();
    void bt_MarcaTodosClick();
    void bt_DesmarcaTodosClick();
    void btOkClick();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;

private:
    std::function<void(TStringList&)> adicionaServicos_;
};
