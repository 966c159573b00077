#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class TDataSet;
class TDbConnection;
class TDbGrid;
class TdmLucratividade;
struct TDadosTinta;

// "Cálculo de Lucratividade dos Materiais": price, taxes, costs, commission, markup and profit of every item of
// the DAV on screen, with footer totals and the cost variables explained. Writes nothing.
class TfrmLucratividade : public QDialog {
public:
    // The queries on pConexao, or on the main window's DBGeral when null.
    explicit TfrmLucratividade(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // Set by the DAV screen before showing: its header and the tint of a tint item in the workstation's table.
    TDataSet* Pedido = nullptr;
    std::function<TDadosTinta(const std::string& FILTIN, const std::string& SEQTIN)> ConsultaTinta;

    TDbGrid* gd_Luc;
    QLabel *lb_InfoCusto, *lb_InfoCustoFin, *lb_InfoCustoOpe, *lb_InfoBaseMarkup, *lb_InfoComissoes;

    // Footer totals of the last showing.
    struct TTotais {
        double PRECO = 0, IMPVEN = 0, CUSFIN = 0, CUSMAR = 0, VLRMKP = 0, IMPFED = 0, CUSOPE = 0, CUSPRO = 0, LUCRO = 0,
               COMISS = 0, MARKUP = 0, PLUCRO = 0;
    } Totais;
    double PrazoMedio = 0;

    void FormShow();
    void FormKeyDown(int pTecla);
    void FormCloseQuery();
    void gd_LucUpdateFooter();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    void done(int pResultado) override;

private:
    TDbConnection& Conexao();
    void MostraVariaveis();
    void SomaLinhas();

    TDbConnection* conexao_;
    TdmLucratividade& dm_;
};
