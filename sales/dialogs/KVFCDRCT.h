#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class TDataSet;
class TDbConnection;
class TdmCadRct;
class TMappedComboBox;
class TOptionalDateEdit;

// "Cadastro de Receitas": registers a new prescription (KV_RCT).
class TfrmCadRct : public QDialog {
public:
    // The queries and the transaction on pConexao, or on the main window's DBGeral when null.
    explicit TfrmCadRct(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // Open directly on a new prescription; kept for the look-up that follows the register.
    static bool NovaReceita;
    // Number of the prescription saved last.
    static std::string NumeroGravado;
    // Whether the last look-up asked new prescriptions to be numbered from sqNUMRCT.
    static bool GeraNumeroReceita;

    // Set by the DAV screen: the prescription number typed in its item and its header (NOMCLI, ULTNOM,
    // CLI_INSEST); without them New leaves number, buyer and RG empty.
    std::string NumeroDigitado;
    TDataSet* Pedido = nullptr;

    TMappedComboBox* cb_codfil;
    QLineEdit* ed_numrct;
    TOptionalDateEdit* cb_datrct;
    QLineEdit *ed_nompac, *ed_rg_pac;
    QPushButton *bt_novo, *bt_desfaz, *bt_ok;

    void FormShow();
    void FormClose();
    void HabilitaEdicao(bool pHabilita);
    void bt_novoClick();
    void bt_desfazClick();
    void bt_okClick();
    // Digits and backspace only; any other key becomes the bell (dropped with a beep).
    static void ed_numrctKeyPress(char32_t& pTecla);
    // The missing fields, each followed by a carriage return; empty when the row can be written.
    std::string ValidaReceita();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;

private:
    TDbConnection& Conexao();
    // True when the key was taken.
    bool FormKeyDown(int pTecla);

    TDbConnection* conexao_;
    TdmCadRct& dm_;
};

// The prescription of a typed number: the chooser when the number has prescriptions and no new one was just
// registered, otherwise the latest of that number. True when Filial and Sequencia are both non-empty;
// "xxx" in both means the user gave up in the chooser.
bool LocalizaReceita(bool GeraNumero, const std::string& Numero, std::string& Filial, std::string& Sequencia,
                     std::string& Paciente, TDbConnection* pConexao = nullptr);
