// The pricing, saving and tint operations the screen's start and preferences run, in the form they take
// before their own areas complete them: price table, product picture, totals and footers, stock balance,
// observation page, tint queries, additional services and the default tint product.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

// Sums a field over the items that are not cancelled.
double SomaItens(TDataSet& pItens, const char* pCampo) {
    if (!pItens.Active() || pItens.IsEmpty())
        return 0;
    double soma = 0;
    TField &flgest = pItens.FieldByName("FLGEST"), &campo = pItens.FieldByName(pCampo);
    PercorreLinhas(pItens, [&](int) {
        if (flgest.AsString() != "C")
            soma += campo.AsFloat();
    });
    return soma;
}

} // namespace

void TfrmPedix::TabelaPrecos(const std::string& pFilial, const std::string& pCodigo, std::string& pDescricao) {
    EscreveLogPedido("TabelaPrecos", "1");
    pDescricao.clear();
    if (Trim(pFilial).empty() || Trim(pCodigo).empty())
        return;
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT DESPRE FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE");
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(pCodigo), -1));
    q.Open();
    if (!q.IsEmpty())
        pDescricao = q.FieldByName("DESPRE").AsString();
    q.Close();
    EscreveLogPedido("TabelaPrecos", "2");
}

void TfrmPedix::DoAlteraTabela(bool pReprecifica) {
    EscreveLogPedido("DoAlteraTabela", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& tabelas = dm.qr_TabPre;
    const std::string descricao = cb_TabPre->currentText().toStdString();
    if (!tabelas.Active() || descricao.empty() || !tabelas.Locate("DESPRE", Variant(descricao))) {
        cb_TabPre->setCurrentIndex(-1);
        EscreveLogPedido("DoAlteraTabela", "2");
        return;
    }
    const std::string filial = tabelas.FieldByName("CODFIL").AsString();
    const std::string codigo = tabelas.FieldByName("CODPRE").AsString();
    DefineConfig("Preco", "FilialPreco", filial);
    DefineConfig("Preco", "CodigoPreco", codigo);
    TDataSet& cabecalho = dm.qr_Pedido;
    if (!Desfazendo && cabecalho.Active() && !cabecalho.IsEmpty()) {
        if (cabecalho.State() == dsBrowse)
            cabecalho.Edit();
        cabecalho.FieldByName("FILPRE").SetAsString(filial);
        cabecalho.FieldByName("CODPRE").SetAsString(codigo);
    }
    if (pReprecifica)
        Pendente("DoAlteraTabela (reprecificação)");
    EscreveLogPedido("DoAlteraTabela", "2");
}

std::string TfrmPedix::pegaImagem(const std::string& pFilMat, const std::string& pCodMat) {
    if (Trim(pFilMat).empty() || Trim(pCodMat).empty())
        return {};
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT NOMIMG FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
    q.ParamByName("FILMAT").SetAsString(pFilMat);
    q.ParamByName("CODMAT").SetAsString(pCodMat);
    q.Open();
    const std::string nome = q.IsEmpty() ? std::string() : q.FieldByName("NOMIMG").AsString();
    q.Close();
    return nome;
}

void TfrmPedix::CalculaValorTotalSemDesconto() {
    EscreveLogPedido("CalculaValorTotalSemDesconto", "1");
    TotalSemDesconto = SomaItens(dmPedix().qr_Item, "VLRPGT");
    EscreveLogPedido("CalculaValorTotalSemDesconto", "2");
}

void TfrmPedix::CalculaQuantidadeTotal() {
    EscreveLogPedido("CalculaQuantidadeTotal", "1");
    TotalQuantidade = SomaItens(dmPedix().qr_Item, "QTDITE");
    EscreveLogPedido("CalculaQuantidadeTotal", "2");
}

void TfrmPedix::SaldoEstoque() {
    EscreveLogPedido("SaldoEstoque", "1");
    TdmPedix& dm = dmPedix();
    TDbDataSet& saldos = dm.qr_UsoGeral2;
    saldos.Close();
    saldos.SQL().SetText("SELECT SLE.* FROM TV_SLE SLE WHERE SLE.REFPRO = :REFPRO");
    saldos.ParamByName("REFPRO").SetAsString(Campo(dm.qr_Item, "REFPRO"));
    saldos.Open();
    if (gd_Saldo->DataSet() != &saldos)
        gd_Saldo->SetDataSet(&saldos);
    EscreveLogPedido("SaldoEstoque", "2");
}

void TfrmPedix::CarregaObservacaoPadrao() {
    EscreveLogPedido("CarregaObservacaoPadrao", "1");
    const int pagina = TIniFile(ObtemArquivoIni()).ReadInteger("CONFIG", "observacaoPadrao", 0);
    if (pagina >= 0 && pagina < pcObservacoes->count())
        pcObservacoes->setCurrentIndex(pagina);
    EscreveLogPedido("CarregaObservacaoPadrao", "2");
}

void TfrmPedix::GravaObservacaoPadrao() {
    EscreveLogPedido("GravaObservacaoPadrao", "1");
    TIniFile(ObtemArquivoIni()).WriteInteger("CONFIG", "observacaoPadrao", pcObservacoes->currentIndex());
    EscreveLogPedido("GravaObservacaoPadrao", "2");
}

void TfrmPedix::AbreQueryBSC() {
    EscreveLogPedido("AbreQueryBSC", "1");
    TDbDataSet& q = dmPedix().qr_BSC;
    q.Close();
    q.Open();
    EscreveLogPedido("AbreQueryBSC", "2");
}

void TfrmPedix::AbreQueryCSC() {
    EscreveLogPedido("AbreQueryCSC", "1");
    TDbDataSet& q = dmPedix().qr_CSC;
    q.Close();
    q.Open();
    EscreveLogPedido("AbreQueryCSC", "2");
}

void TfrmPedix::AbreQueryServicosAdicionais() {
    EscreveLogPedido("AbreQueryServicosAdicionais", "1");
    TdmPedix& dm = dmPedix();
    TDbDataSet& q = dm.qr_SrvAdicionais;
    q.Close();
    q.SQL().SetText(R"(SELECT SAV.*, SAV.VALSAD AS ULT_VALSAD, SAV.FLGEST AS OLD_FLGEST
  FROM KV_SAV SAV
 WHERE SAV.FILPED = :FILPED AND SAV.NUMPED = :NUMPED AND SAV.TIPPED = :TIPPED AND SAV.SOMTOT = 'T'
 ORDER BY SAV.NUMITE)");
    q.ParamByName("FILPED").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    q.ParamByName("NUMPED").SetAsString(Campo(dm.qr_Pedido, "NUMPED"));
    q.ParamByName("TIPPED").SetAsString(Campo(dm.qr_Pedido, "TIPPED"));
    q.Open();
    // Only the value, the serial number and the observation are typed.
    for (int i = 0; i < q.FieldCount(); ++i) {
        const std::string nome = UpperCase(q.Fields(i).FieldName());
        q.Fields(i).SetReadOnly(nome != "VALSAD" && nome != "NUMSER" && nome != "OBSERV");
    }
    EscreveLogPedido("AbreQueryServicosAdicionais", "2");
}

void TfrmPedix::LeProdutoPadraoTinta() {
    EscreveLogPedido("LeProdutoPadraoTinta", "1");
    TdmPedix& dm = dmPedix();
    ProdutoPadraoTinta = {Campo(dm.qr_CFG, "FILMAT_TIN"), Campo(dm.qr_CFG, "CODMAT_TIN"),
                          Campo(dm.qr_CFG, "CODCOR_TIN"), Campo(dm.qr_CFG, "CODTAM_TIN"), ""};
    if (!ProdutoPadraoTinta.FILMAT.empty() && !ProdutoPadraoTinta.CODMAT.empty()) {
        TDbDataSet& q = dm.qr_UsoGeral;
        q.Close();
        q.SQL().SetText("SELECT REFPRO FROM KV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                        " AND CODCOR = :CODCOR AND CODTAM = :CODTAM");
        q.ParamByName("FILMAT").SetAsString(ProdutoPadraoTinta.FILMAT);
        q.ParamByName("CODMAT").SetAsString(ProdutoPadraoTinta.CODMAT);
        q.ParamByName("CODCOR").SetAsString(ProdutoPadraoTinta.CODCOR);
        q.ParamByName("CODTAM").SetAsString(ProdutoPadraoTinta.CODTAM);
        q.Open();
        if (!q.IsEmpty())
            ProdutoPadraoTinta.REFPRO = q.FieldByName("REFPRO").AsString();
        q.Close();
    }
    EscreveLogPedido("LeProdutoPadraoTinta", "2");
}

void TfrmPedix::InterpretaCodigoDigitado(const std::string&, std::string&, std::string&) {
    Pendente("InterpretaCodigoDigitado");
}
std::string TfrmPedix::Obtem_FilRes(const std::string&) {
    Pendente("Obtem_FilRes");
}
void TfrmPedix::SelecionaItensGrade(TStringList&, TStringList&, const std::string&, const std::string&, int,
                                    const std::string&, const std::string&, const std::string&) {
    Pendente("SelecionaItensGrade");
}
bool TfrmPedix::AtualizaGridItens(const std::string&, const std::string&, const std::string&) {
    Pendente("AtualizaGridItens");
}
bool TfrmPedix::CheckTamanhoObs(QPlainTextEdit*) {
    Pendente("CheckTamanhoObs");
}
