#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class TDbGrid;
class TkvSplitter;

// Asks subject, body and recipients of a previewed report, stores the report's PDF in the public file
// store once and queues one mail per recipient (KV_MAI) with its attachment row (KV_ANX) for the sender
// outside the program.
class TfrmRelacaoEmails : public QDialog {
public:
    explicit TfrmRelacaoEmails(QWidget* pParent = nullptr);
    ~TfrmRelacaoEmails() override;

    QLineEdit* edAssunto;
    QTextEdit* meCorpo;
    TkvSplitter* spRelEmail;
    TDbGrid* dgRelEmail;
    QToolButton* btInsereGrade;
    QToolButton* btApagaGrade;
    QPushButton* bt_Cancelar;
    QPushButton* bt_Ok;

    // Shows the window for the customer's report (the report form's name is not used); true when it closed
    // with OK.
    bool CarregaEmailsCliente(const std::string& pFilialCliente, const std::string& pCodigoCliente,
                              const std::string& pFormulario);

    void btInsereGradeClick();
    void btApagaGradeClick();
    void bt_OkClick();
    void bt_CancelarClick();
    // Checks the input, stores the report and queues the mails in one transaction; the window closes with
    // OK only when everything was written.
    void GravaEmail();

    const std::string& FilialCliente() const { return filialCliente_; }
    const std::string& CodigoCliente() const { return codigoCliente_; }

    // "Relatorio.pdf" in the temporary folder: the report the window sends.
    static std::string ArquivoRelatorio();

protected:
    void done(int pResultado) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    bool TeclaAtalho(QKeyEvent* pEvento);
    void FormCloseQuery();
    void FormClose();
    void PostaDestinatarios();

    std::string filialCliente_, codigoCliente_;
    bool inserindoVazia_ = false;
};

// The application's instance (created through the form registry on first use).
TfrmRelacaoEmails& frmRelacaoEmails();
